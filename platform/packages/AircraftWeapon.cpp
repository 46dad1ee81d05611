/*
 * Fires volleys of bullets made from a template, held to a set rate by the engine's clock. fire
 * first asks usable whether the setup can work, then checks the time against `nextVolley_`, and
 * then makes one bullet at each live muzzle and marks it with its shooter. A refused call returns
 * 0 and leaves the counters alone, so it can be called every frame.
 */
#include "platform/packages/AircraftWeapon.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Node.h"
#include "platform/packages/ProjectileOwner.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void AircraftWeapon::describe(TypeInfo<AircraftWeapon>& t) {
    t.field("weaponName", &AircraftWeapon::weaponName)
        .field("bullet", &AircraftWeapon::bullet)
        .field("muzzles", &AircraftWeapon::muzzles)
        .field("fireRate", &AircraftWeapon::fireRate)
        .field("speed", &AircraftWeapon::speed)
        .field("lifetime", &AircraftWeapon::lifetime)
        .field("inheritVelocity", &AircraftWeapon::inheritVelocity)
        .field("volleys", &AircraftWeapon::volleys)
        .field("bulletsFired", &AircraftWeapon::bulletsFired);
}

// Runs on each call, so a weapon whose fields are put right later starts to fire; only the first
// problem is logged. The bullet is tested before its prototype is read, and a rate above 0 is what
// allows fire to divide by it.
bool AircraftWeapon::usable() {
    std::string why;
    if (!bullet) {
        why = "has no bullet template";
    } else if (!(std::isfinite(fireRate) && fireRate > 0)) {
        why = "fireRate must be above 0";
    } else if (!std::isfinite(speed)) {
        why = "speed is not a number";
    } else if (bullet->prototype().getComponent<Rigidbody>() == nullptr) {
        why = "fires template \"" + bullet.name() + "\", which has no Rigidbody to fly with";
    }
    if (why.empty()) {
        return true;
    }
    if (!reported_) {
        reported_ = true;
        Log::error("PACKAGES: \"" + object().path() + "\": AircraftWeapon " + why +
                   "; it does not fire");
    }
    return false;
}

int AircraftWeapon::fire(SceneObject& shooter, const glm::vec3& shooterVelocity) {
    if (!usable()) {
        return 0;
    }
    const double now = engine().time().timeAsDouble();
    if (now < nextVolley_) {
        return 0;
    }
    // Held down, volleys come exactly `fireRate` a second on average, whatever the frame rate;
    // after a pause the first comes at once.
    const double interval = 1.0 / fireRate;
    // At 8 a second the interval is 0.125. A volley due at 1.000 but asked for at 1.010 sets the
    // next to 1.125, not 1.135, so lateness does not add up. Asked for at 1.5, the next is 1.625,
    // and the missed volleys are not made up.
    nextVolley_ = now - nextVolley_ < interval ? nextVolley_ + interval : now + interval;

    std::vector<Node*> from;
    for (const Ref<Node>& m : muzzles) {
        if (Node* n = m.get()) {
            from.push_back(n);
        }
    }
    // Also reached when muzzles are listed but none of them exists any more.
    if (from.empty()) {
        from.push_back(&node());
    }
    World& world = engine().world();
    int fired = 0;
    for (Node* muzzle : from) {
        const glm::quat rotation = muzzle->rotation();
        SceneObject& b = engine().instantiate(*bullet.get(), muzzle->position(), rotation);
        if (Rigidbody* body = b.getComponent<Rigidbody>()) {
            body->velocity = rotation * glm::vec3(0, 0, speed) +
                             (inheritVelocity ? shooterVelocity : glm::vec3(0));
        }
        ProjectileOwner* owner = b.getComponent<ProjectileOwner>();
        // A template may already carry the component; it is then reused, so the bullet does not
        // get a second owner.
        if (owner == nullptr) {
            owner = &b.addComponent<ProjectileOwner>();
        }
        owner->launchedBy(shooter);
        // A lifetime that is zero, negative or not finite schedules no removal here.
        if (std::isfinite(lifetime) && lifetime > 0) {
            world.destroy(b, lifetime);
        }
        ++fired;
    }
    ++volleys;
    bulletsFired += fired;
    return fired;
}

}  // namespace platform
