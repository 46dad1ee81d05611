#pragma once

#include <string>

namespace platform {

class Prefs;

/// The drawing quality the player chose, kept in the progress store under keys of our own so
/// that it survives a restart:
/// - "Settings.QualityAuto": 1 (or missing) while the game chooses the preset itself, 0 once
///   the player has picked one;
/// - "Settings.Quality": the preset in force (QualityPreset::all() index), missing while the
///   automatic choice has not been made yet.
/// The automatic choice is measured once, in the first frames of play (RenderModule with a
/// QualityChooser), then kept; choosing "automatic" again measures afresh.
class QualitySettings {
public:
    static constexpr const char* kPresetKey = "Settings.Quality";
    static constexpr const char* kAutoKey = "Settings.QualityAuto";

    /// Whether the game picks the preset itself.
    static bool automatic(const Prefs& prefs);
    /// The stored preset (clamped into range), or -1 when the automatic choice is still to be
    /// made.
    static int storedPreset(const Prefs& prefs);
    /// The preset to draw with: the stored one, else QualityPreset::kDefault.
    static int preset(const Prefs& prefs);

    /// The player's pick: kept, and the automatic choice is off.
    static void choose(Prefs& prefs, int preset);
    /// Back to the automatic choice, measured again at the next play.
    static void chooseAutomatic(Prefs& prefs);
    /// Keeps what the automatic choice found (automatic stays on).
    static void storeAutomaticChoice(Prefs& prefs, int preset);

    /// The choices of a settings row in order: 0 "Auto", then 1 + each preset.
    static constexpr int kChoiceCount = 5;
    static int choiceIndex(const Prefs& prefs);
    static void setChoiceIndex(Prefs& prefs, int index);
    /// What a settings row shows: "Auto (High)", "Auto" while still measuring, or the preset's
    /// name.
    static std::string label(const Prefs& prefs);
};

}  // namespace platform
