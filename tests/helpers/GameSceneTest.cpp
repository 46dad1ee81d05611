/*
 * Lets scenario tests drive the game by object path: press sends input through the interface
 * module and steps the engine, and the other helpers read or set state in that same engine.
 */
#include "helpers/GameSceneTest.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"

namespace test {

void GameSceneTest::press(const std::string& path) {
    std::string error;
    auto* ui = e->module<platform::UiModule>();
    ASSERT_NE(ui, nullptr);
    // A failed ASSERT leaves only press, not the test that called it, and the frames below are
    // then not run.
    ASSERT_TRUE(ui->press(path, error)) << error;
    e->step();
    e->step();
}

platform::SceneObject* GameSceneTest::find(const std::string& path) {
    return e->world().findPath(path);
}

bool GameSceneTest::active(const std::string& path) {
    platform::SceneObject* o = find(path);
    return o != nullptr && o->activeInHierarchy();
}

std::string GameSceneTest::text(const std::string& path) {
    platform::SceneObject* o = find(path);
    auto* t = o ? o->getComponent<platform::Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

bool GameSceneTest::interactable(const std::string& path) {
    // False covers three cases: no object at the path, no Button on it, or a Button that is
    // switched off.
    platform::SceneObject* o = find(path);
    auto* b = o ? o->getComponent<platform::Button>() : nullptr;
    return b != nullptr && b->interactable;
}

int GameSceneTest::pref(const std::string& key) {
    return e->prefs().getInt(key);
}

void GameSceneTest::setPref(const std::string& key, int value) {
    e->prefs().setInt(key, value);
}

}  // namespace test
