#include "world/HitCheck.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace game {

bool HitCheck::hittingEnemy = false;

void HitCheck::describe(platform::TypeInfo<HitCheck>& t) {
    t.staticField("hittingEnemy", &HitCheck::hittingEnemy);
}

void HitCheck::update() {
    platform::Log::info(hittingEnemy ? "Hitting Enemy : True" : "Hitting Enemy : False");
}

// The car is named by the object that owns the touching collider's body, so a bumper or a
// wheel of an enemy car counts as the car.
void HitCheck::onTriggerStay(platform::Collider& other) {
    if (other.owner().compareTag("EnemyCar")) {
        hittingEnemy = true;
    }
}

void HitCheck::onTriggerExit(platform::Collider& other) {
    if (other.owner().compareTag("EnemyCar")) {
        hittingEnemy = false;
    }
}

}  // namespace game
