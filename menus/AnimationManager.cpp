/*
 * Runs a cut-scene while the level loads behind it, then lets the level in. start launches
 * backgroundLoad, which holds the load back and refreshes the progress display each frame until
 * the load ends. Play and SwitchSceneAfterSeconds both finish in SwitchScene, which releases that
 * load. The static isSkipped carries a hand-over requested before the load exists, so it has to be
 * cleared in awake and read in start and backgroundLoad.
 */
#include "menus/AnimationManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "menus/MenuSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

bool AnimationManager::isSkipped = false;

namespace {
// A load shows 0 to 0.9 while the level is prepared; the rest is the hand-over itself, which
// takes no time to speak of.
constexpr float kPrepared = 0.9f;
}  // namespace

void AnimationManager::describe(platform::TypeInfo<AnimationManager>& t) {
    t.field("LoadingScreen", &AnimationManager::LoadingScreen)
        .field("Animations", &AnimationManager::Animations)
        .field("async", &AnimationManager::async)
        .field("progressBars", &AnimationManager::progressBars)
        .field("progressText", &AnimationManager::progressText)
        .staticField("isSkipped", &AnimationManager::isSkipped)
        .operation("Play", &AnimationManager::Play)
        .operation("SwitchScene", &AnimationManager::SwitchScene)
        .operation("SwitchSceneAfterSeconds", &AnimationManager::SwitchSceneAfterSeconds);
}

void AnimationManager::awake() {
    // Cleared here and not in start, where it would wipe out a Play that came between the two.
    isSkipped = false;
}

void AnimationManager::start() {
    // The load starts before the skip test because a skipped cut-scene still needs its level.
    startCoroutine(backgroundLoad());
    if (isSkipped) {
        return;  // handed over before the first frame: nothing to watch
    }
    const int k = menu_support::levelPosition();
    for (std::size_t i = 0; i < Animations.size(); ++i) {
        if (static_cast<int>(i) + 1 == k) {
            menu_support::show(Animations[i], true);
        }
    }
}

platform::Task AnimationManager::backgroundLoad() {
    const int k = menu_support::levelPosition();
    async = engine().scenes().loadSceneAsync(std::string_view("level" + std::to_string(k)));
    // Held back so that the level cannot replace the cut-scene before the hand-over.
    async->setAllowActivation(isSkipped);
    // A held-back load never reports done: this ends when the scene is replaced, or when the
    // load fails (the scene loader has said why).
    while (true) {
        // Shown before the end test, so a failed load gets its message on screen before the loop
        // stops.
        showProgress();
        if (async->isDone() || async->failed()) {
            co_return;
        }
        co_await platform::nextFrame();
    }
}

void AnimationManager::showProgress() {
    const platform::AsyncOperation* op = async.get();
    if (op == nullptr) {
        return;
    }
    // Progress 0.45 shows as half full; anything from 0.9 up shows as full.
    const float shown = std::clamp(op->progress() / kPrepared, 0.0f, 1.0f);
    for (const auto& bar : progressBars) {
        if (platform::Image* image = bar.get()) {
            image->fillAmount = shown;
        }
    }
    // Failure is tested first so that it wins over "Level ready" at full progress.
    if (op->failed()) {
        menu_support::setText(progressText, "The level could not be loaded");
    } else if (shown >= 1.0f) {
        menu_support::setText(progressText, "Level ready");
    } else {
        // Rounding can show "100%" just before the ready text, as 0.996 does.
        menu_support::setText(
            progressText, "Loading the level " + std::to_string(std::lround(shown * 100)) + "%");
    }
}

platform::SceneObject* AnimationManager::animationOf(int position) const {
    // Places count from 1. One outside the list gives null, which Play takes as no chase to hide.
    if (position < 1 || position > static_cast<int>(Animations.size())) {
        return nullptr;
    }
    return Animations[static_cast<std::size_t>(position - 1)].get();
}

void AnimationManager::Play() {
    const int k = menu_support::levelPosition();
    platform::Log::info("CUTSCENE: hand-over to \"level" + std::to_string(k) + "\"");
    if (platform::SceneObject* animation = animationOf(k)) {
        animation->setActive(false);
    }
    // Set before SwitchScene, so a load that has not started yet finds the request when it does.
    isSkipped = true;
    menu_support::show(LoadingScreen, true);
    SwitchScene();
}

void AnimationManager::SwitchScene() {
    if (async.pending()) {
        async->setAllowActivation(true);
    }
}

void AnimationManager::SwitchSceneAfterSeconds(float timeDelay) {
    // The finite test is needed for NaN, which would pass the comparison with 0. A delay of -2 is
    // logged and becomes 0.
    if (!std::isfinite(timeDelay) || timeDelay < 0) {
        std::ostringstream shown;
        shown << timeDelay;
        platform::Log::warning("CUTSCENE: SwitchSceneAfterSeconds(" + shown.str() +
                               ") waits no time: a delay is a number of seconds from 0 up");
        timeDelay = 0;
    }
    startCoroutine(switchAfter(timeDelay));
}

platform::Task AnimationManager::switchAfter(float seconds) {
    co_await platform::seconds(seconds);
    // Only releases the load: unlike Play, it neither hides the chase nor shows the loading
    // screen. If no load is pending when the wait ends, nothing happens.
    SwitchScene();
}

}  // namespace game
