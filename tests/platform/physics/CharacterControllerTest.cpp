// The character capsule: sliding, stepping, slopes, ground, and what it tells and is told.
#include <gtest/gtest.h>

#include "PhysicsProbe.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using test::ContactLog;
using test::PhysicsScene;
using test::takeContacts;
using Events = std::vector<std::string>;

namespace {

// A fresh scene with its robot for each test. The order of the members matters: the two references
// are initialised from the scene, so it has to be declared, and thus built, before them.
struct Walk {
    PhysicsScene s{"character"};
    platform::SceneObject& robot = s.find("Robot");
    platform::CharacterController& cc = *robot.getComponent<platform::CharacterController>();

    // Jumps without walking the way between. The node is moved first and then every module is
    // told, so that the modules find the new position when they hear of the jump.
    void placeAt(glm::vec3 p) {
        robot.node().setPosition(p);
        for (platform::EngineModule* m : s->modules()) {
            m->objectTeleported(*s.e, robot);
        }
    }
    // One move a frame, as a walking script does it (with a little gravity).
    void walk(glm::vec3 perFrame, int frames) {
        for (int i = 0; i < frames; ++i) {
            cc.move(perFrame);
            s->step();
        }
    }
    glm::vec3 at() const { return robot.node().position(); }
};

// Looks for the whole event text; the order of events and how often one came do not matter.
bool has(const Events& all, const std::string& e) {
    return std::find(all.begin(), all.end(), e) != all.end();
}

}  // namespace

TEST(CharacterController, SlidesAlongAWallItWalksIntoAtAnAngle) {
    Walk w;
    // 60 moves of 0.1 m would carry it 6 m along both x and z. The wall takes the rest of x, while
    // z should lose almost nothing.
    w.walk({0.1f, -0.05f, 0.1f}, 60);
    glm::vec3 p = w.at();
    EXPECT_NEAR(p.x, 2.5f - 0.5f - w.cc.skinWidth, 0.03f) << "stopped by the wall at x = 2.5";
    EXPECT_GT(p.z, 5.7f) << "kept going along it";
    EXPECT_NEAR(p.y, 0, 0.03f);
    EXPECT_TRUE(w.cc.isGrounded());
    // The flags are bits, so the test asks for the side bit alone and leaves room for the
    // ground's.
    EXPECT_TRUE(w.cc.collisionFlags() & platform::kCollidedSides);
    Events seen = takeContacts();
    EXPECT_TRUE(has(seen, "Robot:hit Wall(Wall)"));
    EXPECT_TRUE(has(seen, "Robot:hit Ground(Ground)"));
    EXPECT_NEAR(w.cc.velocity().z, 0.1f * 60, 0.2f) << "metres per second of the last move";
}

TEST(CharacterController, ClimbsStepsAndSlopesWithinItsLimitsOnly) {
    struct Case {
        const char* name;
        float x;
        bool climbs;
    };
    // Each obstacle has its own lane along x. A free walk ends near z = -6, so passing -5.5 means
    // it got over, and staying above -3.5 means it was held where the obstacle begins. The height
    // limit of 0.35 lies below the top of the 0.6 m step.
    for (Case c : {Case{"a 0.25 m step", -10, true}, Case{"a 0.6 m step", -20, false},
                   Case{"a 20 degree ramp", 10, true}, Case{"a 60 degree ramp", 20, false}}) {
        Walk w;
        w.placeAt({c.x, 0, 0});
        w.walk({0, -0.05f, -0.1f}, 60);  // 6 m toward -z; everything starts at z = -3
        glm::vec3 p = w.at();
        if (c.climbs) {
            EXPECT_LT(p.z, -5.5f) << c.name;
            EXPECT_GT(p.y, 0.2f) << c.name;
            EXPECT_TRUE(w.cc.isGrounded()) << c.name;
        } else {
            EXPECT_GT(p.z, -3.5f) << c.name << " stops it";
            EXPECT_LT(p.y, 0.35f) << c.name;
        }
    }
}

TEST(CharacterController, FallsUntilItStandsOnGround) {
    Walk w;
    w.placeAt({0, 3, 0});
    w.cc.move({0, -0.1f, 0});
    EXPECT_FALSE(w.cc.isGrounded());
    int frames = 0;
    // simpleMove takes a speed and does its own falling, so a zero speed still brings the robot
    // down; it returns whether it stands on ground. The cap of 120 frames ends the loop if it
    // never lands.
    while (!w.cc.simpleMove({0, 0, 0}) && frames < 120) {
        w.s->step();
        ++frames;
    }
    EXPECT_TRUE(w.cc.isGrounded());
    EXPECT_NEAR(w.at().y, 0, 0.03f);
    EXPECT_GT(frames, 30) << "3 m of fall takes most of a second";
    // Walking on, it stays on the ground every single frame.
    int airborne = 0;
    for (int i = 0; i < 60; ++i) {
        w.s->step();
        // Counts the frames without ground. 2 m/s over 60 frames, one second, gives the 2 m
        // checked below.
        airborne += w.cc.simpleMove({2, 0, 0}) ? 0 : 1;
    }
    EXPECT_EQ(airborne, 0);
    EXPECT_NEAR(w.at().x, 2, 0.05f);
}

TEST(CharacterController, ReportsHitsByTheOwnerRuleAndWhatItTouchesHearsOfIt) {
    Walk w;
    w.placeAt({-30, 0, 0});
    // 20 moves ask for 2 m, but the door stops the robot after about 1.4 m, so the last moves all
    // push against it.
    w.walk({0, -0.05f, -0.1f}, 20);  // into the car's door at z = -1.9
    auto* log = w.robot.getComponent<ContactLog>();
    ASSERT_FALSE(log->hits.empty());
    Events seen = takeContacts();
    EXPECT_TRUE(has(seen, "Robot:hit Car(Door)")) << "the door's body is the car's";
    EXPECT_TRUE(has(seen, "Car:collisionEnter Robot(Robot)"));
    EXPECT_TRUE(has(seen, "Robot:collisionEnter Car(Door)"));
    EXPECT_NEAR(w.at().z, -1.9f + 0.5f + w.cc.skinWidth, 0.03f);

    // One more push into the door, and what its hit says.
    log->hits.clear();
    w.cc.move({0, 0, -0.1f});
    // A move can report several hits, and the collider is tested before use because the reference
    // may be empty.
    auto door = std::find_if(log->hits.begin(), log->hits.end(), [](const auto& h) {
        return h.collider && h.collider->object().name() == "Door";
    });
    ASSERT_NE(door, log->hits.end());
    const platform::ControllerColliderHit& hit = *door;
    // The hit names both sides of the owner rule: other and rigidbody are the car's, while
    // collider is the door's own.
    EXPECT_EQ(hit.other.get(), &w.s.find("Car"));
    EXPECT_EQ(hit.rigidbody.get(), w.s.find("Car").getComponent<platform::Rigidbody>());
    EXPECT_EQ(hit.collider.get(), w.s.find("Car/Door").getComponent<platform::Collider>());
    // The normal points from the door back at the robot, against the move. The direction has
    // length 1, and the 0.1 m is kept apart in moveLength.
    EXPECT_NEAR(hit.normal.z, 1, 0.05f);
    EXPECT_NEAR(hit.moveDirection.z, -1, 1e-5f);
    EXPECT_NEAR(hit.moveLength, 0.1f, 1e-6f);

    // Standing still it keeps touching; walking away ends the contact for both sides.
    w.s.frames(10);
    EXPECT_FALSE(has(takeContacts(), "Car:collisionExit Robot(Robot)"));
    w.walk({0, -0.05f, 0.1f}, 10);
    seen = takeContacts();
    EXPECT_TRUE(has(seen, "Car:collisionExit Robot(Robot)"));
    EXPECT_TRUE(has(seen, "Robot:collisionExit Car(Door)"));
}

TEST(CharacterController, EntersTriggersAndIsSeenByRays) {
    Walk w;
    platform::SceneObject& zone = w.s->world().createObject("Zone");
    zone.node().setPosition({0, 1, 5});
    auto& box = zone.addComponent<platform::BoxCollider>();
    box.isTrigger = true;
    box.size = {4, 2, 2};
    zone.addComponent<ContactLog>().label = "Zone";
    // The zone reaches from z = 4 to z = 6, and 50 moves of 0.1 m end at its middle, z = 5.
    w.walk({0, -0.05f, 0.1f}, 50);
    Events seen = takeContacts();
    EXPECT_TRUE(has(seen, "Zone:triggerEnter Robot(Robot)"));
    EXPECT_TRUE(has(seen, "Robot:triggerEnter Zone(Zone)"));
    EXPECT_GT(w.at().z, 4.5f) << "a trigger stops nobody";

    platform::RaycastHit hit;
    // The ray starts 5 m beyond the robot, at about z = 10, and flies back toward it. It crosses
    // the zone's face at z = 6 first, so hitting the robot also shows that the trigger did not
    // stop the ray.
    ASSERT_TRUE(platform::Physics::raycast(w.at() + glm::vec3(0, 1, 5), {0, 0, -1}, 10, &hit));
    EXPECT_EQ(hit.object.get(), &w.robot);
}
