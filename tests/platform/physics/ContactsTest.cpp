// Contact and trigger calls: who hears them, in what order, and when they end.
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsProbe.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using test::ContactLog;
using test::PhysicsScene;
using test::takeContacts;
using Events = std::vector<std::string>;

namespace {

Events only(const Events& all, std::initializer_list<const char*> labels) {
    Events out;
    for (const std::string& e : all) {
        for (const char* l : labels) {
            if (e.starts_with(std::string(l) + ":")) {
                out.push_back(e);
            }
        }
    }
    return out;
}

bool has(const Events& all, const std::string& e) {
    return std::find(all.begin(), all.end(), e) != all.end();
}

// Runs the scene, gathering its contact calls into `seen`, until `event` is among them or
// `seconds` have passed; whether it came.
bool runUntilHeard(PhysicsScene& s, Events& seen, const std::string& event, double seconds) {
    return s.e.until(
        [&] {
            for (auto& e : takeContacts()) {
                seen.push_back(e);
            }
            return has(seen, event);
        },
        seconds);
}

void moveTo(PhysicsScene& s, const std::string& path, glm::vec3 p) {
    s.find(path).getComponent<platform::Rigidbody>()->setPosition(p);
}

}  // namespace

TEST(Contacts, AHitOnAChildColliderNamesTheRootThatOwnsTheBody) {
    PhysicsScene s("contacts");
    Events seen;
    ASSERT_TRUE(runUntilHeard(s, seen, "Ground:collisionEnter Crate(Bumper)", 2.0));
    // One pair, the side that joined first first; the body's own object hears what its child's
    // collider touched.
    EXPECT_EQ(only(seen, {"Ground", "Bumper", "Crate"}),
              (Events{"Ground:collisionEnter Crate(Bumper)", "Bumper:collisionEnter Ground(Ground)",
                      "Crate:collisionEnter Ground(Ground)"}));

    auto* ground = s.find("Ground").getComponent<ContactLog>();
    auto* crate = s.find("Crate").getComponent<ContactLog>();
    EXPECT_EQ(ground->last.rigidbody.get(), s.find("Crate").getComponent<platform::Rigidbody>());
    EXPECT_EQ(ground->last.collider.get(),
              s.find("Crate/Bumper").getComponent<platform::Collider>());
    ASSERT_GT(ground->last.pointCount, 0);
    // Normals point toward the one who hears: up for the crate, down for the ground.
    EXPECT_GT(crate->last.contacts()[0].normal.y, 0.9f);
    EXPECT_LT(ground->last.contacts()[0].normal.y, -0.9f);
    EXPECT_NEAR(crate->last.contacts()[0].point.y, 0, 0.05f);
    // Falling 1.5 m: it met the ground at about 5.4 m/s.
    EXPECT_LT(crate->last.relativeVelocity.y, -4.5f);
    EXPECT_GT(ground->last.relativeVelocity.y, 4.5f);
    EXPECT_EQ(crate->last.rigidbody.get(), nullptr) << "the ground has no body";
}

TEST(Contacts, ABallFlyingThroughAZoneEntersStaysAndLeaves) {
    PhysicsScene s("contacts");
    Events seen;
    ASSERT_TRUE(runUntilHeard(s, seen, "Zone:triggerExit Ball(Ball)", 3.0));
    Events zone = only(seen, {"Zone"});
    ASSERT_GE(zone.size(), 3u);
    EXPECT_EQ(zone.front(), "Zone:triggerEnter Ball(Ball)");
    EXPECT_EQ(zone.back(), "Zone:triggerExit Ball(Ball)");
    // 2.5 m of zone and ball at 0.1 m a step: some twenty steps inside, each one stay.
    auto stays = std::count(zone.begin(), zone.end(), "Zone:triggerStay Ball(Ball)");
    EXPECT_GE(stays, 20);
    EXPECT_LE(stays, 30);
    EXPECT_EQ(only(seen, {"Ball"}).front(), "Ball:triggerEnter Zone(Zone)");
    // A trigger stops nothing.
    EXPECT_NEAR(s.find("Ball").getComponent<platform::Rigidbody>()->velocity.x, 5, 1e-4f);
}

TEST(Contacts, StayComesOncePerPhysicsStepWhateverTheFrames) {
    PhysicsScene s("zones");
    s.find("Zone1").getComponent<ContactLog>()->logStays = true;
    moveTo(s, "BallA", {0, 0, 0});
    s.steps(1);
    ASSERT_EQ(only(takeContacts(), {"Zone1"}), (Events{"Zone1:triggerEnter BallA(BallA)"}));
    for (double frame : {1.0 / 60, 1.0 / 144, 0.05, 0.1}) {
        auto* physics = s->module<platform::PhysicsModule>();
        std::uint64_t before = physics->stepCount();
        for (int i = 0; i < 30; ++i) {
            s->step(frame);
        }
        std::uint64_t steps = physics->stepCount() - before;
        Events zone = only(takeContacts(), {"Zone1"});
        EXPECT_EQ(zone.size(), steps) << "frames of " << frame << " s";
        EXPECT_EQ(std::count(zone.begin(), zone.end(), "Zone1:triggerStay BallA(BallA)"),
                  static_cast<long>(steps));
    }
}

TEST(Contacts, CallsComeExitsFirstThenEntersInJoiningOrder) {
    PhysicsScene s("zones");
    // Moved in the order A, B, C; heard in the order the balls joined: C, A, B.
    for (const char* ball : {"BallA", "BallB", "BallC"}) {
        moveTo(s, ball, {0, 0, s.find(ball).node().position().z});
    }
    s.steps(1);
    EXPECT_EQ(takeContacts(),
              (Events{"Zone1:triggerEnter BallC(BallC)", "BallC:triggerEnter Zone1(Zone1)",
                      "Zone1:triggerEnter BallA(BallA)", "BallA:triggerEnter Zone1(Zone1)",
                      "Zone1:triggerEnter BallB(BallB)", "BallB:triggerEnter Zone1(Zone1)"}));
    // Zone2 joined before Zone1, yet leaving Zone1 is heard before entering Zone2.
    moveTo(s, "BallA", {20, 0, 0});
    s.steps(1);
    EXPECT_EQ(takeContacts(),
              (Events{"Zone1:triggerExit BallA(BallA)", "BallA:triggerExit Zone1(Zone1)",
                      "Zone2:triggerEnter BallA(BallA)", "BallA:triggerEnter Zone2(Zone2)"}));
}

TEST(Contacts, DeactivatingOrDestroyingEitherSideEndsTheContactAtOnce) {
    PhysicsScene s("zones");
    moveTo(s, "BallA", {0, 0, 0});
    s.steps(1);
    takeContacts();
    platform::SceneObject& ball = s.find("BallA");
    platform::SceneObject& zone = s.find("Zone1");

    ball.setActive(false);
    EXPECT_EQ(takeContacts(), (Events{"Zone1:triggerExit BallA(BallA)"}));
    EXPECT_FALSE(platform::Physics::raycast({0, 0, -3}, {0, 0, 1}, 10))
        << "an inactive ball is out of the world at once";
    s.steps(3);
    EXPECT_TRUE(takeContacts().empty());
    ball.setActive(true);
    s.steps(1);
    EXPECT_EQ(takeContacts(),
              (Events{"Zone1:triggerEnter BallA(BallA)", "BallA:triggerEnter Zone1(Zone1)"}));

    zone.setActive(false);
    EXPECT_EQ(takeContacts(), (Events{"BallA:triggerExit Zone1(Zone1)"}));
    zone.setActive(true);
    s.steps(1);
    EXPECT_EQ(takeContacts().size(), 2u);

    s->world().destroy(ball);
    s.steps(1);
    EXPECT_EQ(takeContacts(), (Events{"Zone1:triggerExit BallA(BallA)"}));
    s.steps(2);
    EXPECT_TRUE(takeContacts().empty());
    EXPECT_EQ(s->world().findPath("BallA"), nullptr);
}

TEST(Contacts, AReceiverMayDeactivateOrDestroyWhatItMeets) {
    PhysicsScene s("zones");
    s.find("Zone1").getComponent<ContactLog>()->deactivateOnEnter = true;
    for (const char* ball : {"BallA", "BallB", "BallC"}) {
        moveTo(s, ball, {0, 0, s.find(ball).node().position().z});
    }
    s.steps(1);
    // Each ball is sent away while the zone hears of it: the exit follows at once and the ball,
    // inactive now, hears nothing.
    EXPECT_EQ(takeContacts(),
              (Events{"Zone1:triggerEnter BallC(BallC)", "Zone1:triggerExit BallC(BallC)",
                      "Zone1:triggerEnter BallA(BallA)", "Zone1:triggerExit BallA(BallA)",
                      "Zone1:triggerEnter BallB(BallB)", "Zone1:triggerExit BallB(BallB)"}));

    s.find("Zone2").getComponent<ContactLog>()->destroyOnEnter = true;
    for (const char* ball : {"BallA", "BallB", "BallC"}) {
        s.find(ball).setActive(true);
        moveTo(s, ball, {20, 0, s.find(ball).node().position().z});
    }
    s.steps(1);
    Events seen = takeContacts();
    // Destroys wait for the end of the frame: the zone hears each ball come in, and leave when
    // the frame ends; a ball whose end is decided hears nothing more.
    EXPECT_EQ(
        std::count_if(seen.begin(), seen.end(),
                      [](const std::string& e) { return e.find("Exit") != std::string::npos; }),
        3);
    s.steps(5);
    EXPECT_EQ(s->world().findPath("BallA"), nullptr);
    EXPECT_EQ(s->world().findPath("BallC"), nullptr);
    EXPECT_TRUE(takeContacts().empty());
}
