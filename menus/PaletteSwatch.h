#pragma once

#include <cstdint>

#include "platform/core/Component.h"

namespace game {

/// Which colour of the palette an image shows.
enum class PaletteRole : int {
    playerHealth = 0,
    enemyHealth = 1,
    enemyMarker = 2,
    lock = 3,
    unlocked = 4
};

/// Tints the Image on its object with one colour of the palette in force (the standard one or
/// the colour-blind-safe one), and follows a change at once. The image's own alpha stays.
class PaletteSwatch : public platform::Component {
public:
    PaletteRole role = PaletteRole::lock;

    static void describe(platform::TypeInfo<PaletteSwatch>& t);

    void onEnable() override;
    void update() override;

private:
    std::uint64_t revision_ = 0;
};

}  // namespace game
