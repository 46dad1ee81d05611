/*
 * Shows the stored settings on screen and turns button presses into changes of the store. The data
 * runs one way round: an operation writes to GameSettings or the quality preferences, and a later
 * update() reads the value back into texts, bars and choice colours. The operations therefore
 * never touch the display themselves. Two cached values, shown_ and shownQuality_, keep update()
 * from rewriting widgets when nothing has changed.
 */
#include "menus/SettingsPanel.h"

#include <string>

#include "menus/GameSettings.h"
#include "menus/MenuSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderModule.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void SettingsPanel::describe(platform::TypeInfo<SettingsPanel>& t) {
    t.field("uiScaleText", &SettingsPanel::uiScaleText)
        .field("musicText", &SettingsPanel::musicText)
        .field("soundText", &SettingsPanel::soundText)
        .field("qualityText", &SettingsPanel::qualityText)
        .field("musicBar", &SettingsPanel::musicBar)
        .field("soundBar", &SettingsPanel::soundBar)
        .field("twoHandsChoice", &SettingsPanel::twoHandsChoice)
        .field("oneHandChoice", &SettingsPanel::oneHandChoice)
        .field("paletteStandardChoice", &SettingsPanel::paletteStandardChoice)
        .field("paletteColorBlindChoice", &SettingsPanel::paletteColorBlindChoice)
        .field("chosenColor", &SettingsPanel::chosenColor)
        .field("otherColor", &SettingsPanel::otherColor)
        .field("buttonSound", &SettingsPanel::buttonSound)
        .operation("ChangeUiScale", &SettingsPanel::ChangeUiScale)
        .operation("SetControlLayout", &SettingsPanel::SetControlLayout)
        .operation("SetColorBlindPalette", &SettingsPanel::SetColorBlindPalette)
        .operation("ChangeMusicVolume", &SettingsPanel::ChangeMusicVolume)
        .operation("ChangeSoundVolume", &SettingsPanel::ChangeSoundVolume)
        .operation("ChangeQuality", &SettingsPanel::ChangeQuality);
}

void SettingsPanel::update() {
    // The quality lives with the renderer, and what "Auto" found shows once it is measured.
    if (platform::Engine* e = platform::Engine::tryCurrent()) {
        const auto* renderer = e->module<platform::RenderModule>();
        // The label is asked for every frame, with -1 as the measured quality when there is no
        // render module.
        std::string quality = platform::QualitySettings::label(
            e->prefs(), renderer != nullptr ? renderer->measuredQuality() : -1);
        if (quality != shownQuality_) {
            menu_support::setText(qualityText, quality);
            // Moved only after setText has used the string, since the move leaves quality without
            // a dependable value.
            shownQuality_ = std::move(quality);
        }
    }
    // One revision number stands for all the GameSettings values below, so a single change
    // refreshes every one of them. The quality is handled above this return because it is compared
    // by its own label, not by the revision.
    if (shown_ == GameSettings::revision()) {
        return;
    }
    shown_ = GameSettings::revision();
    using menu_support::setText;
    setText(uiScaleText, std::to_string(GameSettings::uiScalePercent()) + " %");
    setText(musicText, std::to_string(GameSettings::musicVolume()) + " %");
    setText(soundText, std::to_string(GameSettings::soundVolume()) + " %");
    if (platform::Image* bar = musicBar.get()) {
        // A volume of 45 fills 0.45 of the bar; the cast keeps the division from being done in
        // integers, which would give 0 for anything under 100.
        bar->fillAmount = static_cast<float>(GameSettings::musicVolume()) / 100.0f;
    }
    if (platform::Image* bar = soundBar.get()) {
        bar->fillAmount = static_cast<float>(GameSettings::soundVolume()) / 100.0f;
    }
    // Recolours one choice image and skips a reference that is not set, so a scene may leave
    // choices out.
    auto light = [this](const platform::Ref<platform::Image>& image, bool chosen) {
        if (platform::Image* i = image.get()) {
            i->color = chosen ? chosenColor : otherColor;
        }
    };
    const bool oneHand = GameSettings::controlLayout() == ControlLayout::OneHand;
    light(twoHandsChoice, !oneHand);
    light(oneHandChoice, oneHand);
    light(paletteStandardChoice, !GameSettings::colorBlindPalette());
    light(paletteColorBlindChoice, GameSettings::colorBlindPalette());
}

void SettingsPanel::ChangeUiScale(int percent) {
    click();
    // The amount is signed and relative: at 100, a percent of -10 asks for 90. The sum is passed
    // on without a limit being applied here.
    GameSettings::setUiScalePercent(GameSettings::uiScalePercent() + percent);
}

void SettingsPanel::SetControlLayout(int layout) {
    click();
    // Only 1 selects one hand; every other number falls back to two hands.
    GameSettings::setControlLayout(layout == 1 ? ControlLayout::OneHand : ControlLayout::TwoHands);
}

void SettingsPanel::SetColorBlindPalette(bool on) {
    click();
    GameSettings::setColorBlindPalette(on);
}

void SettingsPanel::ChangeMusicVolume(int percent) {
    click();
    GameSettings::setMusicVolume(GameSettings::musicVolume() + percent);
}

void SettingsPanel::ChangeSoundVolume(int percent) {
    click();
    GameSettings::setSoundVolume(GameSettings::soundVolume() + percent);
}

void SettingsPanel::ChangeQuality(int step) {
    click();
    if (platform::Engine* e = platform::Engine::tryCurrent()) {
        // Only the sign of step counts: -3 moves one down, while 0 and 5 both move one up.
        platform::QualitySettings::stepChoice(e->prefs(), step < 0 ? -1 : 1);
    }
}

void SettingsPanel::click() {
    menu_support::click(getComponent<platform::AudioSource>(), buttonSound);
}

}  // namespace game
