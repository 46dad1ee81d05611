#include "menus/GunSelection.h"

#include "menus/MenuSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace game {

void GunSelection::describe(platform::TypeInfo<GunSelection>& t) {
    t.field("bsound", &GunSelection::bsound).operation("BackTouched", &GunSelection::BackTouched);
}

void GunSelection::update() {
    if (engine().input().getKeyUp(platform::Key::Back) && engine().isAndroid()) {
        engine().scenes().loadScene(std::string_view("main"));
    }
}

void GunSelection::BackTouched() {
    menu_support::click(getComponent<platform::AudioSource>(), bsound);
    engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
}

}  // namespace game
