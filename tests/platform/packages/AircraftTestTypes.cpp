/*
 * Test doubles that give the aircraft code a death to report to and a bullet to be hit by. The
 * bullet looks for a target in two ways, a ray in each update and physics contacts, and both end
 * in strike, which sends the damage and removes the bullet. The registration function makes both
 * types known by name.
 */
#include "AircraftTestTypes.h"

#include "platform/Platform.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsModule.h"

namespace test {

void TestDeathHook::OnDead(platform::SceneObject* who) {
    ++calls;
    killer = who;
    killerKnown = who != nullptr;
}

void TestDeathHook::describe(platform::TypeInfo<TestDeathHook>& t) {
    t.base<platform::AircraftDeathHook>().field("calls", &TestDeathHook::calls);
}

void TestPlaneBullet::describe(platform::TypeInfo<TestPlaneBullet>& t) {
    t.field("damage", &TestPlaneBullet::damage).field("spent", &TestPlaneBullet::spent);
}

void TestPlaneBullet::strike(platform::SceneObject& target) {
    if (spent) {
        return;
    }
    // Set before the message goes out, so a ray hit and a contact of the same bullet cannot both
    // deal damage.
    spent = true;
    engine().sendMessage(target, "ApplyDamage", damage);
    engine().world().destroy(object());
}

void TestPlaneBullet::update() {
    auto* physics = platform::PhysicsModule::find();
    if (spent || physics == nullptr) {
        return;
    }
    hits_.clear();
    physics->raycastAll(node().position(), node().forward(), 1.3f, hits_);
    for (const auto& h : hits_) {
        // The ray can report the bullet's own object, and a hit's object may be gone; both are
        // passed over.
        if (platform::SceneObject* o = h.object.get(); o != nullptr && o != &object()) {
            strike(*o);
            return;
        }
    }
}

void TestPlaneBullet::onCollisionEnter(const platform::Collision& collision) {
    if (platform::SceneObject* o = collision.other.get()) {
        strike(*o);
    }
}

void registerAircraftTestTypes() {
    // The kit's types first: the hook names its base.
    platform::registerPlatformTypes();
    auto& r = platform::TypeRegistry::instance();
    r.add<TestDeathHook>("TestDeathHook");
    r.add<TestPlaneBullet>("TestPlaneBullet");
}

}  // namespace test
