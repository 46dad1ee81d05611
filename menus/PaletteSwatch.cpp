/*
 * Copies one palette colour onto the Image beside it, and does so again only when the settings
 * revision differs from the one last applied. Enabling resets that remembered revision to 0, so a
 * swatch that was off during a palette change catches up.
 */
#include "menus/PaletteSwatch.h"

#include "menus/GameSettings.h"
#include "platform/ui/Image.h"

namespace game {

void PaletteSwatch::describe(platform::TypeInfo<PaletteSwatch>& t) {
    t.field("role", &PaletteSwatch::role);
}

void PaletteSwatch::onEnable() {
    // A lock shown later takes the colour in force from its first drawn frame.
    revision_ = 0;
    update();
}

void PaletteSwatch::update() {
    if (revision_ == GameSettings::revision()) {
        return;
    }
    auto* image = getComponent<platform::Image>();
    // Leaving before revision_ is stored means the lookup is tried again next frame.
    if (image == nullptr) {
        return;
    }
    revision_ = GameSettings::revision();
    const Palette& p = GameSettings::palette();
    glm::vec4 c = role == PaletteRole::playerHealth  ? p.playerHealth
                  : role == PaletteRole::enemyHealth ? p.enemyHealth
                  : role == PaletteRole::enemyMarker ? p.enemyMarker
                  : role == PaletteRole::unlocked    ? p.unlocked
                                                     : p.lock;
    image->color = glm::vec4(c.x, c.y, c.z, image->color.w);
}

}  // namespace game
