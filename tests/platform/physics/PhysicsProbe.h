#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "helpers/TestEngine.h"
#include "platform/core/Component.h"
#include "platform/physics/Collision.h"
#include "platform/physics/ControllerColliderHit.h"
#include "platform/physics/PhysicsModule.h"

namespace test {

/// Writes down every contact call it gets, as "label:collisionEnter Other(Collider)" (the
/// other object by the owner rule, then the object of the collider that was touched) or
/// "label:triggerStay Owner(Collider)". On request it deactivates or destroys what it meets, to
/// show that doing so inside a call is safe.
class ContactLog : public platform::Component {
public:
    std::string label = "C";
    bool logStays = true;
    bool deactivateOnEnter = false;
    bool destroyOnEnter = false;
    /// The last collision heard, for checking its contents.
    platform::Collision last;
    /// Every character hit heard, in order.
    std::vector<platform::ControllerColliderHit> hits;

    static std::vector<std::string>& events();
    static void describe(platform::TypeInfo<ContactLog>& t);

    void onCollisionEnter(const platform::Collision& c) override;
    void onCollisionStay(const platform::Collision& c) override;
    void onCollisionExit(const platform::Collision& c) override;
    void onTriggerEnter(platform::Collider& other) override;
    void onTriggerStay(platform::Collider& other) override;
    void onTriggerExit(platform::Collider& other) override;
    void onControllerColliderHit(const platform::ControllerColliderHit& hit) override;

private:
    void collision(const char* what, const platform::Collision& c);
    void trigger(const char* what, platform::Collider& other);
    void act(platform::SceneObject& other);
};

/// A bullet as the game flies them: every physics step it casts a ray of `rayLength` along its
/// forward axis and, on a hit, writes down where and removes itself.
class RayBullet : public platform::Component {
public:
    struct Result {
        glm::vec3 point{0};
        std::string object;
        /// The furthest forward (along +Z) the bullet had been at a step.
        float furthestZ = 0;
        int steps = 0;
    };
    /// One entry per bullet that hit something, in the order they hit.
    static std::vector<Result>& results();

    float rayLength = 1.3f;
    bool hit = false;
    float furthestZ = -1e9f;
    int steps = 0;

    static void describe(platform::TypeInfo<RayBullet>& t);
    void fixedUpdate() override;
};

/// Registers the probes (idempotent).
void registerPhysicsProbes();
/// Takes the recorded contact events.
std::vector<std::string> takeContacts();

/// A headless engine with the platform modules (physics among them) on the test content, with
/// a fixture scene from tests/scenes/physics loaded.
class PhysicsScene {
public:
    explicit PhysicsScene(const std::string& scene = "");
    TestEngine& engine() { return e; }
    platform::Engine* operator->() { return &*e; }
    platform::SceneObject& find(const std::string& path);
    void load(const std::string& scene);
    /// Runs frames of 1/60 s; returns how many physics steps they held.
    std::uint64_t frames(int n);
    /// Runs frames of 1/60 s until `n` physics steps have been taken (5 of 6 frames hold one).
    void steps(int n);

    TestEngine e;
};

}  // namespace test
