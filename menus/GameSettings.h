#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace game {

/// How the level's on-screen controls are laid out.
enum class ControlLayout : int {
    /// Steering under the left thumb, throttle and fire under the right.
    TwoHands = 0,
    /// Everything within reach of the right thumb.
    OneHand = 1,
};

/// The colours the game uses where colour carries meaning.
struct Palette {
    glm::vec4 playerHealth;
    glm::vec4 enemyHealth;
    glm::vec4 enemyMarker;
    glm::vec4 lock;
    glm::vec4 unlocked;
};

/// The player's settings, kept in the progress store under keys of our own so they survive a
/// restart: interface size, the layout of the level's on-screen controls, a palette that stays
/// readable with the common kinds of colour blindness, and the music and sound volumes. Each
/// read comes from the store (a missing key gives the default); each write goes there at once
/// and bumps revision(), which is how the screens and effects notice a change.
class GameSettings {
public:
    static constexpr const char* kUiScaleKey = "Settings.UiScale";
    static constexpr const char* kControlLayoutKey = "Settings.ControlLayout";
    static constexpr const char* kColorBlindKey = "Settings.ColorBlindPalette";
    static constexpr const char* kMusicVolumeKey = "Settings.MusicVolume";
    static constexpr const char* kSoundVolumeKey = "Settings.SoundVolume";

    static constexpr int kMinUiScale = 75;
    static constexpr int kMaxUiScale = 150;
    static constexpr int kDefaultMusicVolume = 80;
    static constexpr int kDefaultSoundVolume = 100;

    /// Interface size in percent, 75 to 150; 100 when never set. A stored value outside the
    /// range reads as the nearest end.
    static int uiScalePercent();
    static void setUiScalePercent(int percent);
    static float uiScale() { return static_cast<float>(uiScalePercent()) / 100.0f; }

    /// Two hands unless the player chose one; an unknown stored value reads as two hands.
    static ControlLayout controlLayout();
    static void setControlLayout(ControlLayout layout);

    static bool colorBlindPalette();
    static void setColorBlindPalette(bool on);
    /// The colours in force.
    static const Palette& palette();
    static const Palette& palette(bool colorBlind);

    /// Volumes in percent, 0 to 100.
    static int musicVolume();
    static void setMusicVolume(int percent);
    static int soundVolume();
    static void setSoundVolume(int percent);

    /// Changes on every write in this run; starts at 1.
    static std::uint64_t revision() { return revision_; }

private:
    static int readClamped(const char* key, int fallback, int lo, int hi);
    static void write(const char* key, int value);

    inline static std::uint64_t revision_ = 1;
};

}  // namespace game
