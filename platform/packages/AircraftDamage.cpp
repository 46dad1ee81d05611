/*
 * Takes damage off the hit points and calls the death hooks when they run out. ApplyDamage gets
 * only an amount, so the dealer arrives separately: noteAttacker, called directly or from a
 * collision with an owned projectile, leaves a note that the next accepted damage uses up. The
 * note therefore has to come before the damage.
 */
#include "platform/packages/AircraftDamage.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/AircraftDeathHook.h"
#include "platform/packages/ProjectileOwner.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsModule.h"

namespace platform {
namespace {

// How many physics steps a note of who is striking stays good: the hit that follows it comes in
// the same frame.
constexpr std::uint64_t kNoteSteps = 3;

std::uint64_t physicsStep() {
    // Without a physics module each step reads as 0, so a note does not age.
    PhysicsModule* physics = PhysicsModule::find();
    return physics != nullptr ? physics->stepCount() : 0;
}

}  // namespace

void AircraftDamage::describe(TypeInfo<AircraftDamage>& t) {
    t.field("hitPoints", &AircraftDamage::hitPoints)
        .field("isDead", &AircraftDamage::isDead)
        .field("lastAttacker", &AircraftDamage::lastAttacker)
        .operation("ApplyDamage", &AircraftDamage::ApplyDamage);
}

void AircraftDamage::noteAttacker(SceneObject* attacker) {
    noted_ = attacker;
    notedAt_ = physicsStep();
    hasNote_ = true;
}

void AircraftDamage::onCollisionEnter(const Collision& collision) {
    SceneObject* other = collision.other.get();
    if (auto* owner = other != nullptr ? other->getComponent<ProjectileOwner>() : nullptr) {
        noteAttacker(owner->owner.get());
    }
}

void AircraftDamage::ApplyDamage(float amount) {
    // Must come before the comparison below: NaN <= 0 is false, so NaN would reach the hit points.
    if (!std::isfinite(amount)) {
        if (!badAmount_) {
            badAmount_ = true;
            Log::error("PACKAGES: \"" + object().path() +
                       "\": AircraftDamage: a damage amount that is not a number was ignored");
        }
        return;
    }
    if (isDead || amount <= 0) {
        return;
    }
    // A note made at step 100 is good up to step 103. It is spent here even when stale, so one
    // note never names the dealer of two hits.
    const bool fresh = hasNote_ && physicsStep() - notedAt_ <= kNoteSteps;
    SceneObject* dealer = fresh ? noted_.get() : nullptr;
    hasNote_ = false;
    if (dealer == &object()) {
        return;  // its own guns
    }
    // An unknown dealer clears the earlier one, so the hooks are not given an older attacker.
    lastAttacker = dealer;
    hitPoints -= amount;
    if (hitPoints > 0) {
        return;
    }
    hitPoints = 0;
    // Set before the hooks run, so damage dealt from inside a hook returns early and cannot start
    // them again.
    isDead = true;
    // Handles first: a hook may destroy the aircraft, or other hooks, as it goes.
    std::vector<Ref<AircraftDeathHook>> hooks;
    for (AircraftDeathHook* h : object().getComponentsInChildren<AircraftDeathHook>()) {
        hooks.emplace_back(h);
    }
    for (const Ref<AircraftDeathHook>& ref : hooks) {
        if (AircraftDeathHook* h = ref.get()) {
            World::guarded(*h, "OnDead", [&] { h->OnDead(lastAttacker.get()); });
        }
    }
}

}  // namespace platform
