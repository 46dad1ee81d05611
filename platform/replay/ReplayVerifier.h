#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/EngineModule.h"
#include "platform/replay/CheckpointVerifier.h"
#include "platform/replay/ReplayFile.h"

namespace platform {

class Engine;

/// Follows a replay frame by frame and checks it against its recording: each frame's length
/// and input, the buttons it clicked, its scene changes, and the state at every checkpoint and
/// after the last frame. The first difference is kept (with its frame) and, when asked, ends
/// the run (engine.quit()). It also shows the game what the recording's background loads
/// showed, at the same frames.
///
/// Like the recorder it must be the engine's first module.
class ReplayVerifier final : public EngineModule {
public:
    /// Adds the verifier to `engine` (which must have no module yet). `file` must outlive it.
    static ReplayVerifier* install(Engine& engine, const ReplayFile& file, bool stopAtDifference);
    ~ReplayVerifier() override;

    void beginFrame(Engine& engine) override;
    void endFrame(Engine& engine) override;

    /// Between frames, after the run: the frame count and the final state.
    void finish();

    /// Frames begun so far (1-based index of the current frame while one runs).
    std::uint64_t frame() const { return frame_; }
    /// "frame 1234: object \"GangsterCar2\" differs (position)"; nothing while all matched.
    const std::optional<std::string>& difference() const { return difference_; }

private:
    ReplayVerifier(Engine& engine, const ReplayFile& file, bool stop)
        : engine_(engine), file_(file), stop_(stop) {}

    void differ(std::string what);
    const ReplayFrame* current() const;

    Engine& engine_;
    const ReplayFile& file_;
    bool stop_;
    CheckpointVerifier checkpoints_;
    std::vector<InputEvent> pending_;
    bool inFrame_ = false;
    std::uint64_t frame_ = 0;
    std::size_t clicksSeen_ = 0;
    std::string sceneName_;
    int sceneIndex_ = -1;
    std::map<std::uint64_t, LoadView> shown_;
    std::optional<std::string> difference_;
    bool finished_ = false;
};

}  // namespace platform
