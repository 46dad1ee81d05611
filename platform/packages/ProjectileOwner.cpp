#include "platform/packages/ProjectileOwner.h"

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

void ProjectileOwner::fixedUpdate() {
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
    const float reach = speed * engine().time().fixedDeltaTime() + std::max(lookAhead, 0.0f);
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
