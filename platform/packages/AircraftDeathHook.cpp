/*
 * Gives death hooks an empty default reaction and no described fields.
 */
#include "platform/packages/AircraftDeathHook.h"

namespace platform {

void AircraftDeathHook::OnDead(SceneObject*) {}

void AircraftDeathHook::describe(TypeInfo<AircraftDeathHook>&) {}

}  // namespace platform
