#include "world/CarDestruction.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "world/NavMeshMovement.h"

namespace game {

void CarDestruction::describe(platform::TypeInfo<CarDestruction>& t) {
    t.field("Explosion", &CarDestruction::Explosion)
        .field("Fire", &CarDestruction::Fire)
        .field("isDestroyed", &CarDestruction::isDestroyed)
        .operation("Destroy", &CarDestruction::Destroy);
}

void CarDestruction::awake() {
    isDestroyed = false;
}

void CarDestruction::attach(const platform::TemplateRef& effect) {
    if (effect) {
        engine().instantiate(*effect.get(), node().position(), node().rotation(), &object());
    }
}

void CarDestruction::Destroy(platform::SceneObject* hittingObject) {
    if (isDestroyed) {
        return;  // burning already: no second push, the timers run on
    }
    isDestroyed = true;
    if (getComponent<NavMeshMovement>() != nullptr) {
        if (auto* agent = getComponent<platform::NavMeshAgent>()) {
            agent->setEnabled(false);
        }
        getComponent<NavMeshMovement>()->setEnabled(false);
    }
    if (auto* body = getComponent<platform::Rigidbody>(); body != nullptr && hittingObject) {
        body->addForce(hittingObject->node().forward() * kPushForce, platform::ForceMode::Force);
    }
    attach(Fire);
    startCoroutine(explodeLater());
}

platform::Task CarDestruction::explodeLater() {
    co_await platform::seconds(kExplosionDelay);
    attach(Explosion);
    engine().world().destroy(object(), kRemovalDelay);
}

}  // namespace game
