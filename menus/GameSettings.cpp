#include "menus/GameSettings.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/store/Prefs.h"

namespace game {
namespace {

// The game's own colours.
constexpr Palette kStandard{
    {0.20f, 0.85f, 0.30f, 1},  // player health: green
    {0.90f, 0.20f, 0.20f, 1},  // enemy health: red
    {1.00f, 0.20f, 0.20f, 1},  // enemy marker: red
    {0.96f, 0.76f, 0.20f, 1},  // lock: gold
    {0.30f, 0.86f, 0.45f, 1},  // opened: green
};

// From the Okabe-Ito set, told apart with protanopia, deuteranopia and tritanopia alike: blue
// against orange instead of green against red, and the lock in sky blue against yellow.
constexpr Palette kColorBlind{
    {0.00f, 0.45f, 0.70f, 1},  // blue
    {0.90f, 0.62f, 0.00f, 1},  // orange
    {0.84f, 0.37f, 0.00f, 1},  // vermillion
    {0.34f, 0.71f, 0.91f, 1},  // sky blue
    {0.94f, 0.89f, 0.26f, 1},  // yellow
};

platform::Prefs* store() {
    platform::Engine* e = platform::Engine::tryCurrent();
    return e != nullptr ? &e->prefs() : nullptr;
}

}  // namespace

int GameSettings::readClamped(const char* key, int fallback, int lo, int hi) {
    platform::Prefs* p = store();
    const int value = p != nullptr ? p->getInt(key, fallback) : fallback;
    return std::clamp(value, lo, hi);
}

void GameSettings::write(const char* key, int value) {
    if (platform::Prefs* p = store()) {
        p->setInt(key, value);
    }
    ++revision_;
}

int GameSettings::uiScalePercent() {
    return readClamped(kUiScaleKey, 100, kMinUiScale, kMaxUiScale);
}

void GameSettings::setUiScalePercent(int percent) {
    write(kUiScaleKey, std::clamp(percent, kMinUiScale, kMaxUiScale));
}

ControlLayout GameSettings::controlLayout() {
    return readClamped(kControlLayoutKey, 0, -1, 2) == 1 ? ControlLayout::OneHand
                                                         : ControlLayout::TwoHands;
}

void GameSettings::setControlLayout(ControlLayout layout) {
    write(kControlLayoutKey, static_cast<int>(layout));
}

bool GameSettings::colorBlindPalette() {
    return readClamped(kColorBlindKey, 0, 0, 1) == 1;
}

void GameSettings::setColorBlindPalette(bool on) {
    write(kColorBlindKey, on ? 1 : 0);
}

const Palette& GameSettings::palette() {
    return palette(colorBlindPalette());
}

const Palette& GameSettings::palette(bool colorBlind) {
    return colorBlind ? kColorBlind : kStandard;
}

int GameSettings::musicVolume() {
    return readClamped(kMusicVolumeKey, kDefaultMusicVolume, 0, 100);
}

void GameSettings::setMusicVolume(int percent) {
    write(kMusicVolumeKey, std::clamp(percent, 0, 100));
}

int GameSettings::soundVolume() {
    return readClamped(kSoundVolumeKey, kDefaultSoundVolume, 0, 100);
}

void GameSettings::setSoundVolume(int percent) {
    write(kSoundVolumeKey, std::clamp(percent, 0, 100));
}

}  // namespace game
