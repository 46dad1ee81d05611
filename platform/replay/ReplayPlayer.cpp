/*
 * Checks that a recording fits this build and content, then drives an engine through it while a
 * verifier compares. The calls go in order: admit, the constructor, restore, loadStart, then
 * playFrames or runScript, and finish last. The engine and the file are held by reference, so both
 * must outlive the player.
 */
#include "platform/replay/ReplayPlayer.h"

#include <iomanip>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/replay/BuildInfo.h"
#include "platform/replay/ContentFingerprint.h"
#include "platform/replay/ReplayVerifier.h"
#include "platform/replay/StartState.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

// Padded to 16 digits, so values line up in messages: 255 becomes 00000000000000ff.
std::string hex(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex << std::setw(16) << std::setfill('0') << v;
    return s.str();
}

}  // namespace

bool ReplayPlayer::admit(const ReplayFile& file, const std::filesystem::path& contentDir,
                         std::string& error) {
    const BuildInfo& build = BuildInfo::current();
    const ReplayHeader& h = file.header;
    // Only the binary value decides; the label just makes the message readable.
    if (h.buildBinary != build.binary) {
        error = "it was recorded by another build (" + h.buildLabel + ", binary " +
                hex(h.buildBinary) + "; this is " + build.label + ", binary " + hex(build.binary) +
                "), and replays play only on the build that made them";
        return false;
    }
    ContentFingerprint content;
    if (!ContentFingerprint::compute(contentDir, content, error)) {
        return false;
    }
    if (content.hash != h.contentHash) {
        error = "it was recorded on other content (" + std::to_string(h.contentFiles) +
                " files, fingerprint " + hex(h.contentHash) + "; " + contentDir.string() + " has " +
                std::to_string(content.files) + " files, fingerprint " + hex(content.hash) + ")";
        return false;
    }
    return true;
}

ReplayPlayer::ReplayPlayer(Engine& engine, const ReplayFile& file, bool stopAtDifference)
    : engine_(engine), file_(file) {
    // Before the verifier listens: the recording took this size as its start, not as input.
    engine.input().setScreenSize(file.header.screen);
    // This is null when the engine already had modules. restore reports that, so it must succeed
    // before finish or verifier() is used, as both dereference the pointer.
    verifier_ = ReplayVerifier::install(engine, file, stopAtDifference);
}

bool ReplayPlayer::restore(std::string& error) {
    if (verifier_ == nullptr) {
        error = "the engine already had modules; a replay needs a new engine";
        return false;
    }
    StartState::restorePrefs(engine_, file_.header.prefs);
    return StartState::restoreStatics(engine_, file_.header.statics, error);
}

bool ReplayPlayer::loadStart(std::string& error) {
    if (file_.header.startScene.empty()) {
        return true;
    }
    return engine_.scenes().loadNow(file_.header.startScene, error);
}

void ReplayPlayer::playFrames(const std::function<void()>& afterFrame) {
    for (const ReplayFrame& f : file_.frames) {
        // Asked before a frame's input is queued, so a quit leaves no events waiting for a step
        // that will not come.
        if (engine_.quitRequested()) {
            break;
        }
        for (const InputEvent& e : f.events) {
            // Queued before the step because the recorder files events under the frame that
            // follows them.
            engine_.input().queue(e);
        }
        engine_.step(f.delta);
        if (afterFrame) {
            afterFrame();
        }
    }
}

void ReplayPlayer::runScript(ScriptRunner& runner) {
    // The recorded events are not queued here: the script produces its input again itself.
    runner.runText(file_.header.scriptText, file_.header.scriptName);
}

std::optional<std::string> ReplayPlayer::finish() {
    // The final checks can still find a difference, so they run before it is read.
    verifier_->finish();
    return verifier_->difference();
}

}  // namespace platform
