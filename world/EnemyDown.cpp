/*
 * Polls the health component beside it each frame and, on the first frame that finds the character
 * dead, runs the death once: the sound first, then either the wrecking of the vehicle or the
 * hiding of its own object. The isDown flag is the latch between the two states, and nothing here
 * clears it.
 */
#include "world/EnemyDown.h"

#include "level/HealthManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "world/CarDestruction.h"

namespace game {

void EnemyDown::describe(platform::TypeInfo<EnemyDown>& t) {
    t.field("vehicle", &EnemyDown::vehicle)
        .field("hideDelay", &EnemyDown::hideDelay)
        .field("sound", &EnemyDown::sound)
        .field("isDown", &EnemyDown::isDown)
        .operation("Hide", &EnemyDown::Hide);
}

void EnemyDown::start() {
    health_ = getComponent<HealthManager>();
    if (!health_) {
        platform::Log::warning("COMBAT: EnemyDown on \"" + object().path() +
                               "\" has no HealthManager beside it; it never goes down");
    }
}

void EnemyDown::update() {
    const HealthManager* health = health_.get();
    if (isDown || health == nullptr || !health->characterDead) {
        return;
    }
    // Set before the effects, so later frames return above and the delayed Hide is not scheduled
    // again.
    isDown = true;
    if (sound) {
        if (platform::SceneObject* level = engine().world().find("MainCamera")) {
            if (auto* audio = level->getComponent<platform::AudioSource>()) {
                audio->playOneShot(sound);
            }
        }
    }
    // With a vehicle the handling ends in this block, even when there is nothing to wreck it, so
    // hideDelay has no effect on a rider.
    if (platform::SceneObject* car = vehicle.get()) {
        if (auto* wreck = car->getComponent<CarDestruction>()) {
            wreck->Destroy(nullptr);
        } else {
            platform::Log::warning("COMBAT: EnemyDown on \"" + object().path() + "\": \"" +
                                   car->path() + "\" has no CarDestruction to wreck it");
        }
        return;
    }
    // A delay of 0 hides in this same update, 2.5 schedules Hide, and -1 matches neither branch.
    if (hideDelay == 0) {
        Hide();
    } else if (hideDelay > 0) {
        invoke("Hide", hideDelay);
    }
}

void EnemyDown::Hide() {
    object().setActive(false);
}

}  // namespace game
