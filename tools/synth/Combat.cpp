// Gunfire, hits, explosions and fire.
#include <vector>

#include "Recipes.h"

namespace synth {

void addCombatRecipes(std::vector<ClipRecipe>&) {}

}  // namespace synth
