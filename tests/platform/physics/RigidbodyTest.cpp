// What game code does to bodies: forces in their four modes, velocities, locks, kinematic
// moves, nodes moved by hand, teleports, and drawing between steps.
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

using platform::ForceMode;
using platform::Rigidbody;
using test::PhysicsScene;

namespace {

// A 2 kg ball floating in an empty world.
Rigidbody& floatingBall(PhysicsScene& s, glm::vec3 at = {0, 10, 0}) {
    platform::SceneObject& o = s->world().createObject("Ball");
    // Placed before the body is added, so the body starts out at `at`.
    o.node().setPosition(at);
    auto& body = o.addComponent<Rigidbody>();
    body.mass = 2;
    // With gravity and angular drag off, speed and spin change only through what a test does.
    body.useGravity = false;
    body.angularDrag = 0;
    o.addComponent<platform::SphereCollider>().radius = 0.5f;
    return body;
}

}  // namespace

// Force and Impulse divide by the mass, the other two modes do not; Force and Acceleration wait
// for the step and are scaled by its length. For 10 units on 2 kg that gives 0.1, 0.2, 5 and 10
// m/s after one step.
TEST(Rigidbody, ForceModesScaleByMassAndTakeEffectWhenTheySay) {
    struct Case {
        ForceMode mode;
        float atOnce;     // velocity right after addForce
        float afterStep;  // velocity after one step of 0.02 s
    };
    // 10 units along x on a 2 kg body.
    for (Case c : {Case{ForceMode::Force, 0, 10.0f / 2 * 0.02f},
                   Case{ForceMode::Acceleration, 0, 10 * 0.02f},
                   Case{ForceMode::Impulse, 10.0f / 2, 10.0f / 2},
                   Case{ForceMode::VelocityChange, 10, 10}}) {
        // A new scene for each case, so no speed is carried over from the mode before.
        PhysicsScene s;
        Rigidbody& body = floatingBall(s);
        s.frames(1);
        body.addForce({10, 0, 0}, c.mode);
        EXPECT_FLOAT_EQ(body.velocity.x, c.atOnce) << static_cast<int>(c.mode);
        // A frame as long as a physics step holds one step, whatever time the 1/60 s frame before
        // it left over.
        s->step(0.02);
        EXPECT_NEAR(body.velocity.x, c.afterStep, 1e-5f) << static_cast<int>(c.mode);
        // No new force is added here. Had the first one stayed on the body, the Force case would
        // read 0.2 instead of 0.1.
        s->step(0.02);
        EXPECT_NEAR(body.velocity.x, c.afterStep, 1e-5f) << "a force lasts one step only";
    }
}

TEST(Rigidbody, TorqueSpinsAndLocksHold) {
    PhysicsScene s;
    Rigidbody& body = floatingBall(s);
    s.frames(1);
    // VelocityChange ignores inertia, so 1 is the spin in rad/s itself; the Impulse below is
    // divided by the inertia.
    body.addTorque({0, 1, 0}, ForceMode::VelocityChange);
    EXPECT_FLOAT_EQ(body.angularVelocity.y, 1);
    body.addTorque({0, 0.1f, 0}, ForceMode::Impulse);
    // A solid ball of 2 kg and 0.5 m: I = 2/5 m r² = 0.2, so 0.1 N·m·s adds 0.5 rad/s.
    EXPECT_NEAR(body.angularVelocity.y, 1.5f, 1e-3f);
    // Half a second holds about 25 steps, so at 1.5 rad/s the ball turns roughly 0.75 rad, and the
    // 0.5 below leaves room. With no angular drag the spin must not fade meanwhile.
    s.frames(30);
    EXPECT_NEAR(body.angularVelocity.y, 1.5f, 1e-3f);
    float turned = glm::angle(body.rotation());
    EXPECT_GT(turned, 0.5f);

    // The locks go on while the ball is already spinning, and velocity is then set along a locked
    // axis as well as a free one: the step must clear the locked parts and leave y alone.
    body.freezeRotationY = true;
    body.freezePositionX = true;
    body.velocity = {3, 1, 0};
    s.frames(10);
    EXPECT_FLOAT_EQ(body.velocity.x, 0) << "locked along x";
    EXPECT_NEAR(body.velocity.y, 1, 1e-5f);
    EXPECT_FLOAT_EQ(body.angularVelocity.y, 0);
}

// The expected value is 10 / 1.04 = 9.615. Multiplying by 1 - 0.04 would give 9.6, which the
// tolerance of 0.001 tells apart.
TEST(Rigidbody, DragSlowsByOneOverOnePlusDragTimesTheStep) {
    PhysicsScene s;
    Rigidbody& body = floatingBall(s);
    body.drag = 2;
    body.velocity = {10, 0, 0};
    s->step(0.02);
    EXPECT_NEAR(body.velocity.x, 10 / (1 + 2 * 0.02f), 1e-3f);
}

TEST(Rigidbody, GravityFallsAndUseGravityOffFloats) {
    PhysicsScene s;
    Rigidbody& falling = floatingBall(s, {0, 10, 0});
    falling.useGravity = true;
    // Five metres to the side, so the two balls never touch.
    Rigidbody& floating = floatingBall(s, {5, 10, 0});
    s.frames(60);
    // Time is counted in physics steps, not frames, because a frame may end with time not yet
    // simulated.
    const float t = static_cast<float>(s->module<platform::PhysicsModule>()->stepCount()) * 0.02f;
    EXPECT_NEAR(falling.velocity.y, -9.81f * t, 0.01f);
    // Bullet moves a body with the velocity it has just updated, so it falls 0.5 * 9.81 * t * 0.02
    // further than the formula: about 0.098 m after one second, just within the tolerance.
    EXPECT_NEAR(falling.position().y, 10 - 0.5f * 9.81f * t * t, 0.1f);
    EXPECT_FLOAT_EQ(floating.position().y, 10);
}

TEST(Rigidbody, KinematicBodiesFollowTheirNodeAndPushDynamicOnes) {
    PhysicsScene s;
    platform::SceneObject& pusher = s->world().createObject("Pusher");
    pusher.node().setPosition({-3, 10, 0});
    auto& kinematic = pusher.addComponent<Rigidbody>();
    kinematic.isKinematic = true;
    pusher.addComponent<platform::BoxCollider>().size = {1, 2, 2};
    Rigidbody& ball = floatingBall(s, {0, 10, 0});
    for (int i = 0; i < 60; ++i) {
        // Sixty moves of 0.1 m take the pusher from x = -3 to 3, through the ball's starting place
        // at 0.
        pusher.node().translate({0.1f, 0, 0}, true);  // 6 m/s along x, moved by game code
        s->step();
    }
    EXPECT_NEAR(pusher.node().position().x, 3, 1e-4f) << "nothing moves a kinematic body";
    // Its velocity comes from how far it went in the last step: one frame's 0.1 m, or two.
    EXPECT_GE(kinematic.velocity.x, 4.9f);
    // One or two frames' travel over a 0.02 s step is 5 or 10 m/s; both bounds allow 0.1 of slack.
    EXPECT_LE(kinematic.velocity.x, 10.1f);
    // The box is 1 m wide and the ball's radius is 0.5 m, so a ball touching its front has its
    // centre at 3 + 0.5 + 0.5 = 4; the check is looser than that.
    EXPECT_GT(ball.position().x, 3.4f) << "pushed ahead of it";

    // Here the node is not written by hand: the step must carry it to the requested place.
    kinematic.movePosition({10, 10, 0});
    s.steps(1);
    EXPECT_NEAR(pusher.node().position().x, 10, 1e-5f);
}

// Three ways of moving are compared: a plain node write, which the next step undoes; a node write
// announced through objectTeleported; and setPosition on the body.
TEST(Rigidbody, MovingTheNodeOfADynamicBodyTeleportsItOnlyWhenAsked) {
    PhysicsScene s;
    Rigidbody& ball = floatingBall(s);
    s.steps(1);
    ball.node().setPosition({5, 10, 0});
    s.steps(1);
    EXPECT_NEAR(ball.node().position().x, 0, 1e-6f) << "the body wins over a stray node write";

    ball.node().setPosition({5, 10, 0});
    // The teleport is announced to every module, and the physics module is the one that must take
    // over the node's new place.
    for (platform::EngineModule* m : s->modules()) {
        m->objectTeleported(*s.e, ball.object());
    }
    s.steps(1);
    EXPECT_NEAR(ball.node().position().x, 5, 1e-6f);

    ball.velocity = {1, 0, 0};
    ball.setPosition({-5, 10, 0});
    // Checked before any step: setPosition moves the node at once.
    EXPECT_NEAR(ball.node().position().x, -5, 1e-6f);
    s->step(0.02);
    EXPECT_NEAR(ball.node().position().x, -5 + 0.02f, 1e-5f) << "a teleport keeps the velocity";
}

TEST(Rigidbody, StaticCollidersFollowTheirNodeAtTheNextStep) {
    PhysicsScene s;
    platform::SceneObject& wall = s->world().createObject("Wall");
    wall.addComponent<platform::BoxCollider>();
    s.steps(1);
    EXPECT_TRUE(platform::Physics::raycast({0, 0, -5}, {0, 0, 1}, 10));
    // Afterwards the old place must be empty and the new one filled, which shows that the shape
    // moved and left no copy behind.
    wall.node().setPosition({0, 5, 0});
    s.steps(1);
    EXPECT_FALSE(platform::Physics::raycast({0, 0, -5}, {0, 0, 1}, 10));
    EXPECT_TRUE(platform::Physics::raycast({0, 5, -5}, {0, 0, 1}, 10));
}

// At 10 m/s each step covers 0.2 m, so the last two poses are x = 0.2 and 0.4. Drawing writes a
// blend of them into the node only, while the body stays at 0.4.
TEST(Rigidbody, DrawingBetweenStepsBlendsTheLastTwoPosesAndPutsTheTrueOneBack) {
    PhysicsScene s;
    Rigidbody& ball = floatingBall(s);
    ball.velocity = {10, 0, 0};
    auto* physics = s->module<platform::PhysicsModule>();
    s->step(0.02);
    s->step(0.02);
    const float truth = ball.node().position().x;  // 0.4 m after two steps
    s->step(0.01);                                 // half a step: no physics step this frame
    ASSERT_NEAR(physics->interpolationFactor(), 0.5f, 1e-4f);
    physics->render(*s.e);
    EXPECT_NEAR(ball.node().position().x, truth - 0.1f, 1e-5f) << "halfway from 0.2 to 0.4";
    EXPECT_NEAR(ball.position().x, truth, 1e-6f) << "the body keeps its true pose";
    EXPECT_NEAR(ball.interpolatedPosition().x, truth - 0.1f, 1e-5f);
    // A frame of no length takes no physics step, so the node's return to 0.4 comes from restoring
    // the pose, not from simulating.
    s->step(0.0);
    EXPECT_NEAR(ball.node().position().x, truth, 1e-6f) << "the next frame starts from the truth";
}

TEST(Rigidbody, ChildrenOfOneBodyKeepTheirOwnLayers) {
    PhysicsScene s;
    auto box = [&](platform::SceneObject& o, glm::vec3 size, const char* layer) {
        auto& b = o.addComponent<platform::BoxCollider>();
        b.size = size;
        b.layer = layer;
    };
    platform::SceneObject& ground = s->world().createObject("Ground");
    // The ground is 1 m thick, so its top lies at y = 0.
    ground.node().setPosition({0, -0.5f, 0});
    box(ground, {20, 1, 20}, "World");
    // A plank on the Bullet layer, right under the cart's bullet-layer half.
    platform::SceneObject& plank = s->world().createObject("Plank");
    plank.node().setPosition({1, 1, 0});
    box(plank, {1, 0.2f, 1}, "Bullet");
    platform::SceneObject& cart = s->world().createObject("Cart");
    cart.node().setPosition({0, 3, 0});
    // Keeps the cart level, so its height alone tells what it came to rest on.
    cart.addComponent<Rigidbody>().freezeRotationZ = true;
    platform::SceneObject& solid = cart.addChild(std::make_unique<platform::SceneObject>("Solid"));
    solid.node().setLocalPosition({-1, 0, 0});
    box(solid, {1, 1, 1}, "Default");
    platform::SceneObject& ghostly =
        cart.addChild(std::make_unique<platform::SceneObject>("Ghostly"));
    ghostly.node().setLocalPosition({1, 0, 0});
    box(ghostly, {1, 1, 1}, "Bullet");

    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({1, 3, -5}, {0, 0, 1}, 10, &hit,
                                           platform::Physics::layerMask({"Bullet"})));
    EXPECT_EQ(hit.collider->object().name(), "Ghostly") << "a ray sees each child's own layer";
    EXPECT_EQ(hit.object.get(), &cart);
    // The same ray through the other half finds nothing: Solid is on Default, which the mask
    // leaves out.
    EXPECT_FALSE(platform::Physics::raycast({-1, 3, -5}, {0, 0, 1}, 10, nullptr,
                                            platform::Physics::layerMask({"Bullet"})));
    // Bullets pass bullets: the bullet-layer half falls through the plank to the ground.
    s.frames(90);
    // Resting on the ground puts the centre of the 1 m boxes at 0.5. Had the plank, whose top is
    // at 1.1, caught the cart, it would stand at 1.6. The fall of 2.5 m takes about 0.7 s of the
    // 1.5 s given.
    EXPECT_NEAR(cart.node().position().y, 0.5f, 0.05f);
}

TEST(Rigidbody, AColliderMovedUnderABodyBecomesPartOfIt) {
    PhysicsScene s;
    Rigidbody& ball = floatingBall(s, {0, 10, 0});
    platform::SceneObject& fin = s->world().createObject("Fin");
    fin.node().setPosition({3, 10, 0});
    fin.addComponent<platform::BoxCollider>();
    s.steps(1);
    // Without a body above it the fin is a static collider of its own; the same question after the
    // change of parent must name the ball.
    EXPECT_EQ(fin.getComponent<platform::Collider>()->attachedRigidbody(), nullptr);
    fin.node().setParent(&ball.node());
    s.steps(1);
    EXPECT_EQ(fin.getComponent<platform::Collider>()->attachedRigidbody(), &ball);
    ball.velocity = {0, 0, 5};
    s.steps(10);
    // Ten steps of 0.02 s at 5 m/s make 1 m, which is also where the ray below looks for the fin.
    EXPECT_NEAR(fin.node().position().z, 1, 1e-3f) << "it moves with the body";
    platform::RaycastHit hit;
    ASSERT_TRUE(platform::Physics::raycast({3, 20, 1}, {0, -1, 0}, 20, &hit));
    EXPECT_EQ(hit.object.get(), &ball.object()) << "and a hit on it names the body's object";
}
