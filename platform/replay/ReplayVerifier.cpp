/*
 * Compares a replay with its recording as it runs and keeps the first point where they part. Input
 * seen by the tap between frames waits in a queue until beginFrame() compares it, and the frame's
 * length, with the recorded frame; endFrame() then compares clicks, scene and any checkpoint, and
 * finish() the frame count and final state. A single frame number selects the recorded frame for
 * these checks and for the background load filter, so begin and end calls must come in pairs, with
 * finish() last.
 */
#include "platform/replay/ReplayVerifier.h"

#include <charconv>
#include <set>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/replay/StateSnapshot.h"
#include "platform/ui/UiModule.h"

namespace platform {
namespace {

// Prints the shortest digits that read back as the same double, so two unequal frame lengths never
// look equal in a message. A widened float shows its rounding: 0.1f prints as 0.10000000149011612.
// to_chars writes no terminator, so the string has to end at r.ptr.
std::string number(double v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string point(glm::vec2 p) {
    return "(" + number(p.x) + ", " + number(p.y) + ")";
}

std::string describe(const InputEvent& e) {
    static const char* const phases[] = {"begins", "moves", "stays", "ends", "is cancelled"};
    switch (e.kind) {
        case InputEvent::Kind::Key:
            return "key " + std::string(keyName(e.key)) + (e.down ? " down" : " up");
        case InputEvent::Kind::Touch:
            // The table follows the order of the phase enum; the remainder keeps the index inside
            // its five entries.
            return "touch " + std::to_string(e.id) + " " + phases[static_cast<int>(e.phase) % 5] +
                   " at " + point(e.position);
        case InputEvent::Kind::Pointer:
            return "pointer at " + point(e.position) +
                   (!e.button ? "" : (*e.button ? ", button down" : ", button up"));
        case InputEvent::Kind::Stick:
            return std::string(e.stick == GamepadStick::Left ? "left" : "right") + " stick at " +
                   point(e.position);
        case InputEvent::Kind::Screen:
            return "screen size " + number(e.position.x) + "x" + number(e.position.y);
        case InputEvent::Kind::Reset:
            return "input reset";
    }
    return "an event";
}

// `at` may equal the size, which happens when one list is the beginning of the other.
std::string describe(const std::vector<InputEvent>& events, std::size_t at) {
    return at < events.size() ? describe(events[at]) : std::string("nothing more");
}

std::string names(const std::vector<std::string>& list) {
    if (list.empty()) {
        return "nothing";
    }
    std::string out;
    for (const std::string& s : list) {
        out += (out.empty() ? "\"" : ", \"") + s + "\"";
    }
    return out;
}

}  // namespace

ReplayVerifier* ReplayVerifier::install(Engine& engine, const ReplayFile& file, bool stop) {
    if (!engine.modules().empty()) {
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used. The callbacks below capture the
    // raw pointer, which stays valid when ownership moves into the engine.
    std::unique_ptr<ReplayVerifier> v(new ReplayVerifier(engine, file, stop));
    ReplayVerifier* raw = v.get();
    engine.input().setTap([raw](const InputEvent& e) {
        if (!raw->inFrame_) {
            raw->pending_.push_back(e);
        }
    });
    engine.scenes().setBackgroundLoadFilter([raw](BackgroundLoadView& view) {
        // Remembers the last recorded view for each serial, so a load that the current frame
        // doesn't mention keeps showing its earlier progress. A serial not met before starts from
        // LoadView's defaults.
        LoadView& shown = raw->shown_.try_emplace(view.serial, LoadView{view.serial}).first->second;
        if (const ReplayFrame* f = raw->current()) {
            for (const LoadView& l : f->loads) {
                if (l.serial == view.serial) {
                    shown = l;
                }
            }
        }
        view.progress = shown.progress;
        view.prepared = shown.prepared;
        view.failed = shown.failed;
    });
    engine.addModule(std::move(v));
    return raw;
}

// Both callbacks hold a pointer to this object and must not outlive it. After finish() they are
// already empty, and clearing them twice changes nothing.
ReplayVerifier::~ReplayVerifier() {
    engine_.input().setTap({});
    engine_.scenes().setBackgroundLoadFilter({});
}

// Frame numbers start at 1, so frame 1 is element 0. Null before the first frame and past the last
// recorded one; between frames it still gives the frame begun last.
const ReplayFrame* ReplayVerifier::current() const {
    if (frame_ == 0 || frame_ > file_.frames.size()) {
        return nullptr;
    }
    return &file_.frames[static_cast<std::size_t>(frame_ - 1)];
}

// Keeps only the first difference, since later ones are often just its consequences. `what` must
// begin with "frame ": the warning cuts those six characters and puts its own "frame " in front.
void ReplayVerifier::differ(std::string what) {
    if (difference_) {
        return;
    }
    difference_ = std::move(what);
    if (stop_) {
        engine_.quit();
    } else {
        Log::warning("REPLAY: frame " + difference_->substr(6) +
                     "; from here on the replay may not show what was played");
    }
}

void ReplayVerifier::beginFrame(Engine& engine) {
    if (finished_) {
        return;
    }
    ++frame_;
    inFrame_ = true;
    // A moved-from vector has no promised content, so the queue is cleared explicitly before it
    // collects input for the next frame.
    std::vector<InputEvent> events = std::move(pending_);
    pending_.clear();
    const ReplayFrame* f = current();
    const std::string at = "frame " + std::to_string(frame_) + ": ";
    if (f == nullptr) {
        differ(at + "the replay runs on past the recording's " +
               std::to_string(file_.frames.size()) + " frames");
        return;
    }
    const double delta = engine.time().unscaledDeltaAsDouble();
    // Compared exactly, without tolerance: the smallest change in a frame's length can add up in
    // the game's state.
    if (delta != f->delta) {
        differ(at + "the frame lasts " + number(delta) + " s, in the recording " +
               number(f->delta) + " s");
    }
    if (events != f->events) {
        // Finds the first event that doesn't match. With three recorded events and only the first
        // two replayed, i stops at 2 and the message sets the third event against "nothing more".
        std::size_t i = 0;
        while (i < events.size() && i < f->events.size() && events[i] == f->events[i]) {
            ++i;
        }
        differ(at + "the input differs: the recording has " + describe(f->events, i) +
               ", the replay " + describe(events, i));
    }
}

void ReplayVerifier::endFrame(Engine& engine) {
    if (finished_ || !inFrame_) {
        return;
    }
    inFrame_ = false;
    const ReplayFrame* f = current();
    if (f == nullptr) {
        return;
    }
    const std::string at = "frame " + std::to_string(frame_) + ": ";
    std::vector<std::string> clicks;
    if (const UiModule* ui = engine.module<UiModule>()) {
        const auto& all = ui->clicks();
        // A list shorter than the count already seen must have been restarted, so reading begins
        // again from its first click.
        if (all.size() < clicksSeen_) {
            clicksSeen_ = 0;
        }
        for (; clicksSeen_ < all.size(); ++clicksSeen_) {
            clicks.push_back(all[clicksSeen_].path);
        }
    }
    if (clicks != f->clicks) {
        differ(at + "the recording pressed " + names(f->clicks) + ", the replay " + names(clicks));
    }
    const std::string& name = engine.scenes().currentName();
    const int index = engine.scenes().currentBuildIndex();
    std::optional<std::pair<std::string, int>> scene;
    // The stored name and index start as empty and -1, so entering the first scene counts as a
    // change too.
    if (name != sceneName_ || index != sceneIndex_) {
        sceneName_ = name;
        sceneIndex_ = index;
        scene.emplace(name, index);
    }
    if (scene != f->scene) {
        auto shown = [](const std::optional<std::pair<std::string, int>>& s) {
            return s ? "went to scene \"" + s->first + "\"" : std::string("stayed in its scene");
        };
        differ(at + "the recording " + shown(f->scene) + ", the replay " + shown(scene));
    }
    // Skipped once a difference is known: taking a snapshot walks the whole world, and its result
    // could no longer be reported.
    if (f->checkpoint && !difference_) {
        if (auto what = checkpoints_.check(*f->checkpoint, StateSnapshot::take(engine))) {
            differ(at + *what);
        }
    }
}

void ReplayVerifier::finish() {
    if (finished_) {
        return;
    }
    // Set before the checks, so that later frame calls and a second finish() do nothing.
    finished_ = true;
    engine_.input().setTap({});
    engine_.scenes().setBackgroundLoadFilter({});
    if (difference_) {
        return;
    }
    // A run that stopped early, say after 120 of 150 frames, is reported by its count alone; its
    // state belongs to another moment than the recorded final one.
    if (frame_ != file_.end.frames) {
        differ("frame " + std::to_string(frame_) + ": the replay ended after " +
               std::to_string(frame_) + " frames, the recording after " +
               std::to_string(file_.end.frames));
        return;
    }
    if (auto what = checkpoints_.check(file_.end.final, StateSnapshot::take(engine_))) {
        differ("frame " + std::to_string(frame_) + " (the end): " + *what);
    }
}

}  // namespace platform
