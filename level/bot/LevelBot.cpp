/*
 * Plays a loaded level one decision per frame. beforeFrame refreshes the view, then goes down a
 * fixed ladder: an ended level, a pending tap, a story board, the briefing, covering panels, a
 * missing play screen. The first that applies ends the turn, and playOn hands control to one of
 * the two rides only when none does. Along the way playOn keeps the first and latest readings of
 * the play screen, from which outcome and summary work out their figures. The static play wraps
 * this in a loop that must call beforeFrame ahead of each engine step, so that queued input
 * reaches that step.
 */
#include "level/bot/LevelBot.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

namespace game {

namespace {
// Frames it waits after a tap for the button to have done its work.
constexpr int kTapFrames = 3;
// Panels that cover the play screen and hold play up, and the buttons that close them.
constexpr const char* kCovers[][2] = {
    {"Canvas/Pause", "Canvas/Pause/Resume"},
    {"Canvas/HowToPlay", "Canvas/HowToPlay/Close"},
    {"Canvas/RiderControls/NosPanel", "Canvas/RiderControls/NosPanel/Box/NosBack"},
};
// Panels that only hide part of the view while play goes on (the typed story over the bottom
// of the play screen): closed once when a finger can reach their button, never waited for.
constexpr const char* kInTheWay[][2] = {
    {"StoryCanvas/Typing", "StoryCanvas/Typing/Close"},
};
}  // namespace

LevelBot::LevelBot(platform::Engine& engine)
    : engine_(engine), view_(engine), hands_(engine), bike_(engine), flight_(engine) {}

void LevelBot::beforeFrame() {
    const double now = engine_.time().timeAsDouble();
    // The first call has no earlier time (lastTime_ starts at -1), so dt is 0. lastTime_ moves on
    // before the early returns below, so time spent on taps and screens is not handed to a ride as
    // one large step.
    const float dt = lastTime_ < 0 ? 0.0f : static_cast<float>(now - lastTime_);
    lastTime_ = now;
    view_.look();
    // Checked before the tap wait, so the end of a level is noticed even while a tap is settling.
    // result_ is not set back to playing afterwards.
    if (view_.won || view_.lost) {
        result_ = view_.won ? Result::won : Result::lost;
        hands_.releaseAll();
        return;
    }
    // After a successful tap the next three calls stop here, and the fourth reads the screens
    // again. Without the pause a button still on screen would be tapped repeatedly.
    if (tapWait_ > 0) {
        --tapWait_;
        return;
    }
    if (!view_.storySkip.empty()) {
        hands_.releaseAll();
        // A tap that fails sets no wait, so the same button is tried again next frame.
        if (hands_.tap(view_.storySkip)) {
            tapWait_ = kTapFrames;
        }
        return;
    }
    if (!view_.briefingPlay.empty()) {
        sawLevel_ = true;
        hands_.releaseAll();
        if (hands_.tap(view_.briefingPlay)) {
            tapWait_ = kTapFrames;
        }
        return;
    }
    // The turn ends here even when the tap fails: play is held up while such a panel is active, so
    // riding on would be pointless.
    for (const auto& cover : kCovers) {
        const platform::SceneObject* o = engine_.world().findPath(cover[0]);
        if (o != nullptr && o->activeInHierarchy()) {
            hands_.releaseAll();
            if (hands_.tap(cover[1])) {
                tapWait_ = kTapFrames;
            }
            return;
        }
    }
    if (!view_.playing) {
        hands_.releaseAll();  // a full-screen ad, a loading screen: wait it out
        return;
    }
    // Unlike the covers above, a failed tap falls through to play, because these panels do not
    // stop the level.
    for (const auto& panel : kInTheWay) {
        const platform::SceneObject* o = engine_.world().findPath(panel[0]);
        if (o != nullptr && o->activeInHierarchy() && hands_.tap(panel[1])) {
            // The finger is busy for a few frames; the keys stay as they are meanwhile.
            tapWait_ = kTapFrames;
            return;
        }
    }
    sawLevel_ = true;
    playOn(dt);
}

void LevelBot::playOn(float dt) {
    // The first reading seen becomes the start value and each later one replaces only the last. A
    // frame without a reading leaves both alone, so the figures survive the play screen's going
    // away.
    if (view_.timeLeft) {
        if (!startClock_) {
            startClock_ = view_.timeLeft;
        }
        lastClock_ = view_.timeLeft;
    }
    if (view_.targetsLeft) {
        if (!startTargets_) {
            startTargets_ = view_.targetsLeft;
        }
        lastTargets_ = view_.targetsLeft;
    }
    if (view_.health) {
        lastHealth_ = view_.health;
    }
    // Placed after the readings are stored, so the clock, targets and health stay current even on
    // frames with no vehicle to steer.
    if (!view_.haveSelf) {
        hands_.releaseAll();
        return;
    }
    if (view_.flying) {
        flight_.ride(view_, hands_, dt);
    } else {
        bike_.ride(view_, hands_, dt);
    }
    // nextTrace_ starts at 0, so the first ridden frame writes a line at once and later ones
    // follow at least a second of game time apart. It runs after the ride, so the keys shown are
    // the ones just chosen.
    if (trace_ != nullptr && engine_.time().timeAsDouble() >= nextTrace_) {
        nextTrace_ = engine_.time().timeAsDouble() + 1;
        const platform::SceneObject* t =
            view_.flying ? flight_.target().get() : bike_.target().get();
        std::ostream& o = *trace_;
        o.setf(std::ios::fixed);
        o.precision(1);
        o << "bot: t " << engine_.time().timeAsDouble() << " at (" << view_.position.x << ", "
          << view_.position.y << ", " << view_.position.z << ") " << view_.speed * 3.6f
          << " km/h, after " << (t ? t->path() : std::string("nothing"));
        if (t != nullptr) {
            o << " " << glm::distance(t->node().position(), view_.position) << " m";
        }
        // A -1 stands for a reading the play screen did not give this frame.
        o << ", targets " << view_.targetsLeft.value_or(-1) << ", health "
          << view_.health.value_or(-1) << ", keys" << (hands_.held(platform::Key::W) ? " W" : "")
          << (hands_.held(platform::Key::S) ? " S" : "")
          << (hands_.held(platform::Key::A) ? " A" : "")
          << (hands_.held(platform::Key::D) ? " D" : "")
          << (hands_.held(platform::Key::F) ? " F" : "");
        if (view_.speed < 1) {
            // Stopped: what it is up against.
            o << ", touching";
            for (platform::Collider* c :
                 platform::Physics::overlapSphere(view_.position + glm::vec3(0, 0.8f, 0), 1.8f)) {
                o << " " << c->owner().path();
            }
        }
        o << "\n";
    }
}

LevelBot::Outcome LevelBot::outcome() const {
    Outcome o;
    o.result = result_;
    // Both readings are set together, so one clock reading is enough: it gives a limit and 0
    // seconds used.
    if (startClock_ && lastClock_) {
        o.limit = *startClock_;
        o.used = *startClock_ - *lastClock_;
    }
    if (startTargets_ && lastTargets_) {
        o.quota = *startTargets_;
        // With a quota of 4 and a counter last seen at 1, a lost or unfinished level reports 3 and
        // a won one 4.
        o.targets = result_ == Result::won ? *startTargets_ : *startTargets_ - *lastTargets_;
    }
    if (lastHealth_) {
        o.health = static_cast<int>(std::lround(*lastHealth_));
    }
    return o;
}

std::string LevelBot::summary() const {
    std::ostringstream s;
    s << "autoplay: " << (view_.scene.empty() ? "the scene" : view_.scene) << " ";
    // Ends the line early, since without a level there are no figures to add.
    if (!sawLevel_) {
        s << "has no level to play";
        return s.str();
    }
    s << (result_ == Result::won ? "won" : result_ == Result::lost ? "lost" : "not finished");
    if (startClock_ && lastClock_) {
        s.setf(std::ios::fixed);
        s.precision(0);
        // A clock first seen at 100 and last at 51.8 prints " in 48 s of 100 s".
        s << " in " << (*startClock_ - *lastClock_) << " s of " << *startClock_ << " s";
    }
    if (startTargets_ && lastTargets_) {
        // A won level met its quota, though the play screen went before its counter showed
        // the last target.
        const int got = result_ == Result::won ? *startTargets_ : *startTargets_ - *lastTargets_;
        s << ", " << got << " of " << *startTargets_ << " targets";
    }
    if (lastHealth_) {
        s << ", health " << static_cast<int>(std::lround(*lastHealth_));
    }
    return s.str();
}

LevelBot::Result LevelBot::play(platform::Engine& engine, double seconds, std::ostream& out) {
    Outcome outcome;
    return play(engine, seconds, out, outcome);
}

LevelBot::Result LevelBot::play(platform::Engine& engine, double seconds, std::ostream& out,
                                Outcome& outcome, bool neverFires) {
    LevelBot bot(engine);
    bot.setNeverFires(neverFires);
    if (const char* trace = std::getenv("MP_BOT_TRACE"); trace != nullptr && *trace) {
        bot.setTrace(&std::cerr);  // as --autoplay does: for tuning a level by watching
    }
    // Both limits are counted in frames and rounded up: with a step of 0.25 s, giving up takes 40
    // frames.
    const double step = engine.options().frameStep;
    const long frames = static_cast<long>(std::ceil(seconds / step));
    const long giveUp = static_cast<long>(std::ceil(10.0 / step));
    for (long f = 0; f < frames && !engine.quitRequested(); ++f) {
        bot.beforeFrame();
        // Tested between looking and stepping, so no further frame runs once the result is known.
        // The give-up limit stops mattering as soon as a briefing or play screen has been seen.
        if (bot.result() != Result::playing || (!bot.sawLevel() && f >= giveUp)) {
            break;
        }
        engine.step();
    }
    // The loop can end on its frame limit or a quit with keys still down, and the engine outlives
    // this bot, so they are let go here.
    bot.hands_.releaseAll();
    out << bot.summary() << "\n";
    outcome = bot.outcome();
    return bot.result();
}

}  // namespace game
