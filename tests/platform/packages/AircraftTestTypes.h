#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/packages/AircraftDeathHook.h"
#include "platform/physics/RaycastHit.h"

namespace test {

/// A death hook as the game writes one (derived from the kit's base, registered with it as its
/// base): it counts its calls and keeps the killer it was given.
class TestDeathHook : public platform::AircraftDeathHook {
public:
    int calls = 0;
    platform::Ref<platform::SceneObject> killer;
    bool killerKnown = false;

    void OnDead(platform::SceneObject* who) override;

    static void describe(platform::TypeInfo<TestDeathHook>& t);
};

/// The hit rule of the game's bullets, for the aircraft tests: each frame a 1.3 m ray along its
/// forward, and its contacts; the first hit sends ApplyDamage `damage` to the object hit (the
/// owner of the collider's body) and removes the bullet.
class TestPlaneBullet : public platform::Component {
public:
    float damage = 10;
    bool spent = false;

    void update() override;
    void onCollisionEnter(const platform::Collision& collision) override;

    static void describe(platform::TypeInfo<TestPlaneBullet>& t);

private:
    void strike(platform::SceneObject& target);
    std::vector<platform::RaycastHit> hits_;
};

void registerAircraftTestTypes();

}  // namespace test
