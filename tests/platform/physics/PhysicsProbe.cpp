/*
 * Records physics callbacks as text and drives a headless engine so that tests can compare what
 * happened. The components in a loaded scene append to lists shared by the whole process: contact
 * calls go to one, bullet hits to another. A test builds a PhysicsScene, which registers the
 * probes and empties the contact list before loading, then advances frames or physics steps and
 * drains the contacts with takeContacts().
 */
#include "PhysicsProbe.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"

namespace test {

// One list serves every ContactLog, so the entries show the order of calls across different
// objects, not just within one.
std::vector<std::string>& ContactLog::events() {
    static std::vector<std::string> e;
    return e;
}

void ContactLog::describe(platform::TypeInfo<ContactLog>& t) {
    t.field("label", &ContactLog::label)
        .field("logStays", &ContactLog::logStays)
        .field("deactivateOnEnter", &ContactLog::deactivateOnEnter)
        .field("destroyOnEnter", &ContactLog::destroyOnEnter);
}

// Exits overwrite `last` too, and stays do so only while logStays is on. An empty handle is
// written as "?".
void ContactLog::collision(const char* what, const platform::Collision& c) {
    last = c;
    std::string other = c.other ? c.other->name() : "?";
    std::string part = c.collider ? c.collider->object().name() : "?";
    events().push_back(label + ":" + what + " " + other + "(" + part + ")");
}

void ContactLog::trigger(const char* what, platform::Collider& other) {
    events().push_back(label + ":" + what + " " + other.owner().name() + "(" +
                       other.object().name() + ")");
}

// Deactivation ends contacts at once, so the exit is logged before setActive returns; a destroy
// waits for the end of the frame.
void ContactLog::act(platform::SceneObject& other) {
    if (deactivateOnEnter) {
        other.setActive(false);
    }
    if (destroyOnEnter) {
        engine().world().destroy(other);
    }
}

// The entry is written before act(), since deactivating the other object brings its exit call in
// the middle of this one and the log must show enter first.
void ContactLog::onCollisionEnter(const platform::Collision& c) {
    collision("collisionEnter", c);
    if (c.other) {
        act(*c.other);
    }
}

void ContactLog::onCollisionStay(const platform::Collision& c) {
    if (logStays) {
        collision("collisionStay", c);
    }
}

void ContactLog::onCollisionExit(const platform::Collision& c) {
    collision("collisionExit", c);
}

void ContactLog::onTriggerEnter(platform::Collider& other) {
    trigger("triggerEnter", other);
    act(other.owner());
}

void ContactLog::onTriggerStay(platform::Collider& other) {
    if (logStays) {
        trigger("triggerStay", other);
    }
}

void ContactLog::onTriggerExit(platform::Collider& other) {
    trigger("triggerExit", other);
}

void ContactLog::onControllerColliderHit(const platform::ControllerColliderHit& hit) {
    hits.push_back(hit);
    events().push_back(label + ":hit " + (hit.other ? hit.other->name() : "?") + "(" +
                       (hit.collider ? hit.collider->object().name() : "?") + ")");
}

std::vector<RayBullet::Result>& RayBullet::results() {
    static std::vector<Result> r;
    return r;
}

void RayBullet::describe(platform::TypeInfo<RayBullet>& t) {
    t.field("rayLength", &RayBullet::rayLength);
}

// The count and furthestZ are updated before the ray, so a result includes the step that hit. The
// `hit` guard keeps a bullet awaiting its destruction from reporting twice.
void RayBullet::fixedUpdate() {
    if (hit) {
        return;
    }
    ++steps;
    furthestZ = std::max(furthestZ, node().position().z);
    platform::RaycastHit h;
    if (platform::Physics::raycast(node().position(), node().forward(), rayLength, &h)) {
        hit = true;
        results().push_back({h.point, h.object ? h.object->name() : "?", furthestZ, steps});
        engine().world().destroy(object());
    }
}

void registerPhysicsProbes() {
    platform::TypeRegistry::instance().add<ContactLog>("ContactLog");
    platform::TypeRegistry::instance().add<RayBullet>("RayBullet");
}

std::vector<std::string> takeContacts() {
    auto out = ContactLog::events();
    ContactLog::events().clear();
    return out;
}

PhysicsScene::PhysicsScene(const std::string& scene) : e(MP_TEST_SCENES, true) {
    registerPhysicsProbes();
    ContactLog::events().clear();
    if (!scene.empty()) {
        load(scene);
    }
}

void PhysicsScene::load(const std::string& scene) {
    std::string error;
    std::filesystem::path file =
        std::filesystem::path(MP_TEST_SCENES) / "physics" / (scene + ".json");
    // ASSERT_TRUE returns from this function only: a failed load marks the test as failed, but the
    // caller carries on.
    ASSERT_TRUE(e->scenes().loadFileNow(file, error)) << error;
}

platform::SceneObject& PhysicsScene::find(const std::string& path) {
    platform::SceneObject* o = e->world().findPath(path);
    if (o == nullptr) {
        throw std::runtime_error("no object " + path);
    }
    return *o;
}

std::uint64_t PhysicsScene::frames(int n) {
    auto* physics = e->module<platform::PhysicsModule>();
    std::uint64_t before = physics->stepCount();
    for (int i = 0; i < n; ++i) {
        e->step();
    }
    return physics->stepCount() - before;
}

// A frame of 1/60 s is shorter than a 0.02 s step, so the loop stops at the wanted count without
// overshooting.
void PhysicsScene::steps(int n) {
    auto* physics = e->module<platform::PhysicsModule>();
    const std::uint64_t until = physics->stepCount() + static_cast<std::uint64_t>(n);
    while (physics->stepCount() < until) {
        e->step();
    }
}

}  // namespace test
