#include "level/PlayerHealth.h"

#include <charconv>

#include "level/HealthManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collision.h"

namespace game {

void PlayerHealth::describe(platform::TypeInfo<PlayerHealth>&) {}

void PlayerHealth::onCollisionEnter(const platform::Collision& collision) {
    // The other object is the one that owns the body that touched us: the rider's vehicle root,
    // whichever of its parts ran into the obstacle.
    platform::SceneObject* other = collision.other.get();
    if (other == nullptr || !other->compareTag("Player") || !HealthManager::Hm) {
        return;
    }
    HealthManager& rider = *HealthManager::Hm;
    rider.currentHealth -= 25;
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof buf, rider.currentHealth).ptr;
    platform::Log::console("The current health is " + std::string(buf, end));
}

}  // namespace game
