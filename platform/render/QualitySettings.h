#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Prefs;

/// The drawing quality the player chose, kept in the progress store so that it survives a
/// restart: "Settings.Quality" holds the choice, 0 for "Auto" and 1 + a QualityPreset::all()
/// index for a preset of the player's own. A missing or out-of-range value reads as the default
/// preset, so a fresh install (and every test) draws the same way on every machine.
///
/// "Auto" measures the machine in the first frames of play (RenderModule with a QualityChooser)
/// and draws with the highest preset that holds the frame rate. What it found is kept for the
/// run only, never in the store: the store is part of the game's recorded state (replays compare
/// it), and a timing must not change that.
class QualitySettings {
public:
    static constexpr const char* kKey = "Settings.Quality";
    /// The choices of the settings row in order: "Auto", then each preset.
    static constexpr int kAuto = 0;
    static constexpr int kChoiceCount = 5;

    /// The stored choice: kAuto, or 1 + a preset.
    static int choice(const Prefs& prefs);
    static void setChoice(Prefs& prefs, int choice);
    /// The next choice up (`step` 1) or down (-1), wrapping round.
    static void stepChoice(Prefs& prefs, int step);
    /// Whether the game picks the preset itself.
    static bool automatic(const Prefs& prefs) { return choice(prefs) == kAuto; }
    /// The preset the player chose, or QualityPreset::kDefault under "Auto" (what is drawn
    /// until the measurement is done).
    static int preset(const Prefs& prefs);
    /// Keeps `preset` as the player's own choice.
    static void choose(Prefs& prefs, int preset);

    /// What the settings row shows: the preset's name, or "Auto" with what the measurement
    /// found in brackets once it has ("Auto (High)").
    static std::string label(const Prefs& prefs, int measured = -1);

    /// The choice a command-line value names: "auto", "low", "medium", "high" or "ultra" (any
    /// case); nothing for anything else.
    static std::optional<int> parseChoice(std::string_view text);
    /// The values parseChoice takes, for messages: "auto, low, medium, high, ultra".
    static std::string choiceNames();
};

}  // namespace platform
