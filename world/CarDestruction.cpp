#include "world/CarDestruction.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/packages/CarAIController.h"
#include "platform/packages/CarController.h"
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
    // A car on the package's AI driver is driven by it rather than by a route walker: a burning
    // car that drove on would leave its fire down the street. Disabled, the driver brakes.
    if (auto* driver = getComponent<platform::CarAIController>()) {
        driver->setEnabled(false);
    }
    if (auto* car = getComponent<platform::CarController>()) {
        car->throttle = 0;
        car->brake = 1;
        car->handBrake = true;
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
