#pragma once

namespace platform {

/// CPU seconds the calling thread has run. For the renderer's own accounts of what a frame
/// cost (RenderStats), never for anything the game's results depend on: waiting on the driver
/// does not count, and neither do the rasteriser's own threads.
double threadCpuSeconds();

/// Adds the calling thread's CPU time from construction to destruction to `total` (in
/// milliseconds).
class CpuSpan {
public:
    explicit CpuSpan(double& total) : total_(total), start_(threadCpuSeconds()) {}
    ~CpuSpan() { total_ += (threadCpuSeconds() - start_) * 1000.0; }
    CpuSpan(const CpuSpan&) = delete;
    CpuSpan& operator=(const CpuSpan&) = delete;

private:
    double& total_;
    double start_;
};

}  // namespace platform
