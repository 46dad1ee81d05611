// Engines, tyres, nitro and the aircraft.
#include <vector>

#include "Recipes.h"

namespace synth {

void addVehicleRecipes(std::vector<ClipRecipe>&) {}

}  // namespace synth
