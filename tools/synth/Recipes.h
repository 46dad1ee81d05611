// The list of clips the tool can make. Each area of the game keeps its recipes in its own file
// and adds them here through one function.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "Track.h"

namespace synth {

/// The rate of the long music loops.
inline constexpr int kMusicRate = kSampleRate / 2;

struct ClipRecipe {
    std::string_view name;
    /// Written at this rate: 44100 for effects, 22050 for the long music loops, where it halves
    /// the size and the top octave is not missed.
    int rate = kSampleRate;
    /// The loudest sample, in dBFS. Never above -3, which leaves the mixer headroom; quieter for
    /// sounds that play often or under everything else, so the set sits together at one volume.
    double peakDb = -3.0;
    std::function<Track()> make;
};

void addInterfaceRecipes(std::vector<ClipRecipe>& out);
void addMusicRecipes(std::vector<ClipRecipe>& out);
void addCityMusicRecipes(std::vector<ClipRecipe>& out);
void addCombatRecipes(std::vector<ClipRecipe>& out);
void addVehicleRecipes(std::vector<ClipRecipe>& out);

}  // namespace synth
