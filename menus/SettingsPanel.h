#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

/// The settings screen of the main menu: interface size, the layout of the level's on-screen
/// controls, the colour-blind-safe palette, the two volumes and the graphics quality. Every change
/// is stored at once and shows at once; the screen reads its values back from the store every
/// frame.
class SettingsPanel : public platform::Component {
public:
    platform::Ref<platform::Text> uiScaleText;
    platform::Ref<platform::Text> musicText;
    platform::Ref<platform::Text> soundText;
    /// The graphics quality's name ("Auto", "Low" ... "Ultra"; QualitySettings).
    platform::Ref<platform::Text> qualityText;
    /// Bars filled to the volumes.
    platform::Ref<platform::Image> musicBar;
    platform::Ref<platform::Image> soundBar;
    /// The two choices of each pair, lit when chosen.
    platform::Ref<platform::Image> twoHandsChoice;
    platform::Ref<platform::Image> oneHandChoice;
    platform::Ref<platform::Image> paletteStandardChoice;
    platform::Ref<platform::Image> paletteColorBlindChoice;
    glm::vec4 chosenColor{0.96f, 0.56f, 0.12f, 1};
    glm::vec4 otherColor{0.22f, 0.27f, 0.38f, 1};
    platform::AudioClip buttonSound;

    static void describe(platform::TypeInfo<SettingsPanel>& t);

    void update() override;

    /// Interface size up or down by `percent` (within 75 to 150).
    void ChangeUiScale(int percent);
    /// 0: two hands, 1: one hand.
    void SetControlLayout(int layout);
    void SetColorBlindPalette(bool on);
    void ChangeMusicVolume(int percent);
    void ChangeSoundVolume(int percent);
    /// The next graphics quality up (1) or down (-1), wrapping round.
    void ChangeQuality(int step);

private:
    void click();
    std::uint64_t shown_ = 0;
    std::string shownQuality_;
};

}  // namespace game
