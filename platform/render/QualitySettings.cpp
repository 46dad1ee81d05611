/*
 * Keeps the player's quality choice as one integer in Prefs and converts it to and from preset
 * indices, labels and typed names. Preset i is stored as i + 1, apart from kAuto, which leaves the
 * pick to measurement. Reads go through choice and writes through setChoice, so both ends keep the
 * value in range.
 */
#include "platform/render/QualitySettings.h"

#include <algorithm>
#include <cctype>

#include "platform/render/QualityPreset.h"
#include "platform/store/Prefs.h"

namespace platform {

// An out-of-range stored value reads as 1 + kDefault, which is 2 (Medium).
int QualitySettings::choice(const Prefs& prefs) {
    const int stored = prefs.getInt(kKey, 1 + QualityPreset::kDefault);
    return stored >= 0 && stored < kChoiceCount ? stored : 1 + QualityPreset::kDefault;
}

void QualitySettings::setChoice(Prefs& prefs, int choice) {
    prefs.setInt(kKey, std::clamp(choice, 0, kChoiceCount - 1));
}

void QualitySettings::stepChoice(Prefs& prefs, int step) {
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second one: with 5 choices, -1 becomes 4.
    const int next = ((choice(prefs) + step) % kChoiceCount + kChoiceCount) % kChoiceCount;
    setChoice(prefs, next);
}

// Under kAuto this gives the default preset, as the measured one is not stored here.
int QualitySettings::preset(const Prefs& prefs) {
    const int c = choice(prefs);
    return c == kAuto ? QualityPreset::kDefault : c - 1;
}

void QualitySettings::choose(Prefs& prefs, int preset) {
    setChoice(prefs, 1 + std::clamp(preset, 0, QualityPreset::kCount - 1));
}

// A negative `measured` means no result to show yet; one past the end is clamped by at.
std::string QualitySettings::label(const Prefs& prefs, int measured) {
    if (!automatic(prefs)) {
        return QualityPreset::at(preset(prefs)).name;
    }
    if (measured < 0) {
        return "Auto";
    }
    return std::string("Auto (") + QualityPreset::at(measured).name + ")";
}

// The whole text must match, ignoring case: "HIGH" gives 3, and surrounding spaces give nothing.
std::optional<int> QualitySettings::parseChoice(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "auto") {
        return kAuto;
    }
    for (int i = 0; i < QualityPreset::kCount; ++i) {
        std::string name = QualityPreset::at(i).name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lower == name) {
            return 1 + i;
        }
    }
    return std::nullopt;
}

std::string QualitySettings::choiceNames() {
    std::string out = "auto";
    for (const QualityPreset& p : QualityPreset::all()) {
        std::string name = p.name;
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out += ", " + name;
    }
    return out;
}

}  // namespace platform
