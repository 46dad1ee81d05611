/*
 * Fills the shared type registry with the emitter component and its three enumerations, pairing
 * text names with numbers; the once flag lets repeated or concurrent calls return without
 * registering anything twice.
 */
#include "platform/fx/FxTypes.h"

#include <mutex>

#include "platform/core/TypeRegistry.h"
#include "platform/fx/ParticleEmitter.h"

namespace platform {

void registerFxTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        TypeRegistry& r = TypeRegistry::instance();
        r.enumeration<EmissionShape>("EmissionShape",
                                     {{"Point", 0}, {"Sphere", 1}, {"Cone", 2}, {"Box", 3}});
        r.enumeration<SimulationSpace>("SimulationSpace", {{"World", 0}, {"Local", 1}});
        r.enumeration<ParticleBlend>("ParticleBlend", {{"Alpha", 0}, {"Additive", 1}});
        r.add<ParticleEmitter>("ParticleEmitter");
    });
}

}  // namespace platform
