#include "platform/packages/ProjectileOwner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/packages/AircraftDamage.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void ProjectileOwner::describe(TypeInfo<ProjectileOwner>& t) {
    t.field("owner", &ProjectileOwner::owner).field("lookAhead", &ProjectileOwner::lookAhead);
}

void ProjectileOwner::launchedBy(SceneObject& shooter) {
    owner = shooter;
    // Until its first physics step a new bullet flies a frame or two.
    lookOut(std::max(engine().time().fixedDeltaTime(), engine().time().deltaTime()) * 2);
}

void ProjectileOwner::fixedUpdate() {
    lookOut(engine().time().fixedDeltaTime());
}

void ProjectileOwner::lookOut(float seconds) {
    PhysicsModule* physics = PhysicsModule::find();
    Rigidbody* body = getComponent<Rigidbody>();
    if (physics == nullptr || body == nullptr) {
        return;
    }
    const glm::vec3 v = body->velocity;
    const float speed = glm::length(v);
    if (!(speed > 1e-3f) || !std::isfinite(speed)) {
        return;
    }
    const float reach = speed * seconds + std::max(lookAhead, 0.0f);
    hits_.clear();
    physics->raycastAll(body->position(), v / speed, reach, hits_, {}, QueryTriggers::ignore);
    for (const RaycastHit& h : hits_) {
        SceneObject* hit = h.object.get();
        if (hit == nullptr || hit == &object()) {
            continue;
        }
        // The shooter too: it learns that the hit is its own and takes no damage from it.
        if (auto* damage = hit->getComponent<AircraftDamage>()) {
            damage->noteAttacker(owner.get());
        }
        return;
    }
}

}  // namespace platform
