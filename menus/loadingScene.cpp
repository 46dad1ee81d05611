#include "menus/loadingScene.h"

#include <algorithm>
#include <string>

#include "menus/MenuSupport.h"
#include "platform/core/Engine.h"
#include "platform/ui/Image.h"

namespace game {

void loadingScene::describe(platform::TypeInfo<loadingScene>& t) {
    t.field("progressBar", &loadingScene::progressBar);
}

void loadingScene::start() {
    engine().time().setTimeScale(1);
    startCoroutine(load());
}

platform::Task loadingScene::load() {
    const int k = menu_support::levelPosition();
    async = engine().scenes().loadSceneAsync(std::string_view("level" + std::to_string(k)));
    async->setAllowActivation(true);
    // A failed load (no such scene) has said why in the log; the screen stays as it is.
    while (!async->isDone() && !async->failed()) {
        if (platform::Image* bar = progressBar.get()) {
            // Preparation reports up to 0.9; the rest is the hand-over itself.
            bar->fillAmount = std::min(1.0f, async->progress() / 0.9f);
        }
        co_await platform::nextFrame();
    }
}

}  // namespace game
