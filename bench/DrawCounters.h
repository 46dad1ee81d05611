#pragma once

#include <benchmark/benchmark.h>

#include "platform/render/RenderStats.h"

namespace bench {

/// The counters a drawn-frame benchmark reports: frames a second of real time, and what the
/// last frame drew (calls, instances, objects culled, shadow casters).
inline void countDrawnFrames(benchmark::State& state, const platform::RenderStats& s) {
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["instances"] = s.instances;
    state.counters["culled"] = s.culled;
    state.counters["shadow_casters"] = s.shadowCasters;
}

}  // namespace bench
