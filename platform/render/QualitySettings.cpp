#include "platform/render/QualitySettings.h"

#include <algorithm>

#include "platform/render/QualityPreset.h"
#include "platform/store/Prefs.h"

namespace platform {

bool QualitySettings::automatic(const Prefs& prefs) {
    return prefs.getInt(kAutoKey, 1) != 0;
}

int QualitySettings::storedPreset(const Prefs& prefs) {
    if (!prefs.hasKey(kPresetKey)) {
        return -1;
    }
    return std::clamp(prefs.getInt(kPresetKey), 0, QualityPreset::kCount - 1);
}

int QualitySettings::preset(const Prefs& prefs) {
    const int stored = storedPreset(prefs);
    return stored >= 0 ? stored : QualityPreset::kDefault;
}

void QualitySettings::choose(Prefs& prefs, int preset) {
    prefs.setInt(kPresetKey, std::clamp(preset, 0, QualityPreset::kCount - 1));
    prefs.setInt(kAutoKey, 0);
}

void QualitySettings::chooseAutomatic(Prefs& prefs) {
    prefs.setInt(kAutoKey, 1);
    prefs.deleteKey(kPresetKey);
}

void QualitySettings::storeAutomaticChoice(Prefs& prefs, int preset) {
    prefs.setInt(kAutoKey, 1);
    prefs.setInt(kPresetKey, std::clamp(preset, 0, QualityPreset::kCount - 1));
}

int QualitySettings::choiceIndex(const Prefs& prefs) {
    return automatic(prefs) ? 0 : 1 + preset(prefs);
}

void QualitySettings::setChoiceIndex(Prefs& prefs, int index) {
    index = std::clamp(index, 0, kChoiceCount - 1);
    if (index == 0) {
        if (!automatic(prefs)) {
            chooseAutomatic(prefs);
        }
    } else {
        choose(prefs, index - 1);
    }
}

std::string QualitySettings::label(const Prefs& prefs) {
    const std::string name = QualityPreset::at(preset(prefs)).name;
    if (!automatic(prefs)) {
        return name;
    }
    return storedPreset(prefs) < 0 ? std::string("Auto") : "Auto (" + name + ")";
}

}  // namespace platform
