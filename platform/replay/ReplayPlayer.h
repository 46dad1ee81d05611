#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/replay/ReplayFile.h"

namespace platform {

class Engine;
class ReplayVerifier;
class ScriptRunner;

/// Plays a recording back from its recorded start on a fresh engine: the recorded screen size,
/// prefs (into the engine's store, which must be a throwaway one) and static fields, the start
/// scene, then every frame with its recorded length. A recording of a person (or of a headless
/// run without a script) is fed its input frame by frame; a recording of a play script runs the
/// same script again, and the verifier checks each frame's input against the recording.
class ReplayPlayer {
public:
    /// Whether `file` may be played here: recorded by this very build, on content with the
    /// same fingerprint. False with one line saying why not.
    static bool admit(const ReplayFile& file, const std::filesystem::path& contentDir,
                      std::string& error);

    /// `engine` must be new, with no module yet: the verifier becomes its first module and the
    /// start state is set. Then install the game's modules (as the recording run did) and call
    /// loadStart().
    ReplayPlayer(Engine& engine, const ReplayFile& file, bool stopAtDifference);

    /// Sets the recorded prefs and static fields. False with `error` when this build cannot.
    bool restore(std::string& error);
    /// Loads the recorded start scene (when there is one).
    bool loadStart(std::string& error);

    /// Steps every recorded frame (or until the game quits or a difference stops it), feeding
    /// the recorded input before each. `afterFrame` runs between frames. For recordings that
    /// were not scripted.
    void playFrames(const std::function<void()>& afterFrame = {});
    /// Runs the recorded script with `runner` (its commands installed as in the recording).
    void runScript(ScriptRunner& runner);
    /// The final checks; the difference found, if any.
    std::optional<std::string> finish();

    ReplayVerifier& verifier() { return *verifier_; }

private:
    Engine& engine_;
    const ReplayFile& file_;
    ReplayVerifier* verifier_;
};

}  // namespace platform
