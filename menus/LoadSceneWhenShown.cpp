/*
 * Each time the component is enabled, a coroutine waits for the delay and then loads one scene; a
 * name takes precedence over the index step.
 */
#include "menus/LoadSceneWhenShown.h"

#include "platform/core/Engine.h"

namespace game {

void LoadSceneWhenShown::describe(platform::TypeInfo<LoadSceneWhenShown>& t) {
    t.field("sceneName", &LoadSceneWhenShown::sceneName)
        .field("buildIndexStep", &LoadSceneWhenShown::buildIndexStep)
        .field("delay", &LoadSceneWhenShown::delay);
}

void LoadSceneWhenShown::onEnable() {
    startCoroutine(loadLater());
}

platform::Task LoadSceneWhenShown::loadLater() {
    co_await platform::seconds(delay);
    if (!sceneName.empty()) {
        engine().scenes().loadScene(std::string_view(sceneName));
    } else {
        // With the default step of -1, scene 4 leads to scene 3.
        engine().scenes().loadScene(engine().scenes().currentBuildIndex() + buildIndexStep);
    }
}

}  // namespace game
