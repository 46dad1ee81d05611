#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include <glm/glm.hpp>

namespace game {

struct ReplayCommandOptions {
    std::filesystem::path file;
    std::filesystem::path content;
    /// Verify without a window; otherwise watch it in one.
    bool headless = true;
    glm::ivec2 windowSize{1280, 720};
    bool fullscreen = false;
    /// The player's data folder: only F12 screenshots of a watched replay go there.
    std::filesystem::path dataDir;
};

/// `moto-pursuit --replay FILE`: plays a recording back from its recorded start, on a
/// throwaway data folder that holds the recorded prefs (the player's own progress is never
/// read or changed). Headless it verifies: every frame's input and the state at each
/// checkpoint and at the end must match what was recorded. In a window it shows the ride.
///
/// Returns 0 when the replay matched (headless) or the window was closed; 1 with the first
/// difference ("replay: frame 1234: object \"GangsterCar2\" differs (position)") when it did
/// not; 2 with one line when the file is missing, damaged, cut short, or from another build or
/// other content, or when the replay cannot be set up.
int runReplayCommand(const ReplayCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace game
