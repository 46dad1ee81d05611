// The chase camera on the bike fixture (controls.json): its two views switched by the camera
// button and its key, the view in front with `angle` 180, the way it swings round through a
// turn, and the window's drawn pose, which must leave what the game computes alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ControlsRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Node.h"
#include "platform/physics/Rigidbody.h"
#include "world/CameraFollow.h"

using game::CameraFollow;
using platform::Key;

namespace {

// Each test builds its own ControlsRig, so switch counts, smoothing and the bike's pose start
// afresh every time. Input goes in through the rig or straight into the component, the engine is
// stepped, and the result is read from CameraFollow's fields and from the camera's node. Settling
// tests run whole seconds before they measure, because height and yaw are eased and reach their
// goal only gradually. The last test compares two complete rides instead of single poses.
constexpr const char* kCamera = "MainCamera";
constexpr const char* kButton = "Canvas/RiderControls/CameraSwitch";

// Heading about the Y axis in degrees: 0 along +Z, 90 along +X. The result jumps from 180 to -180
// straight behind, so a check near there has to accept both signs.
float yawOf(const platform::Node& n) {
    const glm::vec3 f = n.forward();
    return std::atan2(f.x, f.z) * 180 / 3.14159265f;
}

// Reads a field through the type description, as text. An unknown name yields a marker that equals
// no number, so the expectation fails with the field's name in it and no null is followed.
std::string registered(CameraFollow& c, const char* field) {
    const platform::FieldDesc* f = c.typeDesc().findField(field);
    return f ? f->codec->toText(f->address(&c)) : "<no field " + std::string(field) + ">";
}

}  // namespace

TEST(CameraFollow, TheCameraButtonAndItsKeyAlternateTheNearAndTheFarView) {
    test::ControlsRig r;
    auto& follow = r.component<CameraFollow>(kCamera);
    platform::Node* far = &r.object("Player/FarTarget").node();
    platform::Node* near = &r.object("Player/NearTarget").node();
    // Until the first switch the scene's own view holds.
    EXPECT_EQ(follow.distance, 6.4f);
    EXPECT_EQ(follow.height, 1.4f);
    EXPECT_EQ(follow.target.get(), far);
    EXPECT_EQ(registered(follow, "switchCount"), "0");

    // `view` is the switchCount expected after the press. Button and key are mixed so that both
    // must advance the same counter: 0 at the start, then 1, 0, 1, 0.
    const struct {
        bool byKey;
        int view;
        float distance, height;
        platform::Node* target;
    } presses[] = {
        {false, 1, 3.88f, 0.73f, near},
        {true, 0, 7.8f, 2.52f, far},
        {true, 1, 3.88f, 0.73f, near},
        {false, 0, 7.8f, 2.52f, far},
    };
    for (const auto& p : presses) {
        if (p.byKey) {
            // The key is released for a frame as well, since two key presses follow each other in
            // the table and the second must count as a new one.
            r.key(Key::C, true);
            r.frames(1);
            r.key(Key::C, false);
            r.frames(1);
        } else {
            r.press(kButton);
        }
        EXPECT_EQ(registered(follow, "switchCount"), std::to_string(p.view));
        EXPECT_EQ(follow.distance, p.distance);
        EXPECT_EQ(follow.height, p.height);
        EXPECT_EQ(follow.target.get(), p.target);
    }
    r.run(3);
    const glm::vec3 t = far->position();
    const glm::vec3 c = r.object(kCamera).node().position();
    // Distance is measured on the ground plane and height apart from it: 7.8 across and 2.52 up is
    // about 8.2 in a straight line.
    EXPECT_NEAR(glm::length(glm::vec2(c.x - t.x, c.z - t.z)), 7.8f, 1e-3f);
    EXPECT_NEAR(c.y, t.y + 2.52f, 0.05f) << "eased to the far view's height";
}

TEST(CameraFollow, WithFewerThanTwoTargetsASwitchKeepsTheTargetItHasNoEntryFor) {
    for (std::size_t entries : {0u, 1u}) {
        test::ControlsRig r;
        auto& follow = r.component<CameraFollow>(kCamera);
        platform::Node* far = &r.object("Player/FarTarget").node();
        platform::Node* near = &r.object("Player/NearTarget").node();
        // Shrinking drops entries from the end, so with one entry left it is element 0, the far
        // target.
        follow.targetArray.resize(entries);
        // Starting on the near target tells the cases apart: the second switch goes to view 0,
        // which moves the target to far if element 0 exists and otherwise leaves it on near.
        // Distance and height change either way.
        follow.target = near;
        follow.cameraSwitch();
        EXPECT_EQ(follow.target.get(), near) << entries << " entries: no element 1";
        EXPECT_EQ(follow.distance, 3.88f);
        EXPECT_EQ(follow.height, 0.73f);
        follow.cameraSwitch();
        EXPECT_EQ(follow.target.get(), entries == 1 ? far : near) << entries << " entries";
        EXPECT_EQ(follow.distance, 7.8f);
        r.frames(2);  // and it goes on following whatever it has
    }
}

TEST(CameraFollow, WithAngle180ItSitsInFrontOfTheRiderLookingBack) {
    test::ControlsRig r;
    auto& follow = r.component<CameraFollow>(kCamera);
    follow.angle = 180;
    r.run(6);
    const platform::Node& target = r.object("Player/FarTarget").node();
    const platform::Node& camera = r.object(kCamera).node();
    const glm::vec3 ahead = target.forward();
    const glm::vec3 offset = camera.position() - target.position();
    // Projecting the offset on the rider's heading gives it a sign: +6.4 is in front, while the
    // usual place behind would give -6.4.
    EXPECT_NEAR(glm::dot(glm::vec2(offset.x, offset.z), glm::vec2(ahead.x, ahead.z)), 6.4f, 0.05f);
    EXPECT_NEAR(offset.y, 1.4f, 0.05f);
    // Not quite -1, because the camera also looks down: 6.4 away and 1.4 up gives about -0.98 for
    // a level rider.
    EXPECT_LT(glm::dot(camera.forward(), ahead), -0.9f) << "looking back at the rider";
    const glm::vec3 toTarget = glm::normalize(target.position() - camera.position());
    EXPECT_GT(glm::dot(camera.forward(), toTarget), 0.9999f);
}

TEST(CameraFollow, ItSwingsRoundTheShorterWayAndTrailsTheRidersTurn) {
    test::ControlsRig r;
    auto turnBike = [&](float yaw) {
        platform::SceneObject& bike = r.object("Player");
        bike.getComponent<platform::Rigidbody>()->setRotation(
            glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    };
    const platform::Node& camera = r.object(kCamera).node();
    turnBike(170);
    r.run(8);
    EXPECT_NEAR(yawOf(camera), 170, 0.5f);
    // Past the back of the circle: -170 is 20 degrees on, not 340 back.
    turnBike(-170);
    r.frames(1);
    const float step = yawOf(camera);
    // The short way leads from 170 up through 180 to -180, so one frame later the yaw is a little
    // above 170 or already past the jump. Turning the long way would give something below 170 and
    // fail both halves.
    EXPECT_TRUE(step > 170.5f || step < -179.0f) << step;
    r.run(0.25);
    const float trailing = yawOf(camera);
    // A quarter of a second on, at least 5 of the 20 degrees must be covered and at least 1 must
    // remain.
    EXPECT_TRUE(trailing > 175 || trailing < -171)
        << "still between the two headings: " << trailing;
    r.run(8);
    EXPECT_NEAR(yawOf(camera), -170, 0.5f);
}

TEST(CameraFollow, TheDrawnPoseFollowsTheDrawnRiderAndLeavesWhatTheGameComputesAlone) {
    // The same ride twice: once headless, once drawing each frame as a window does (physics puts
    // the bike between its steps, then the camera is placed by it); the game must not tell them
    // apart, frame by frame, to the bit.
    auto ride = [](bool drawing, std::vector<glm::vec3>& poses, int& drawnApart) {
        test::ControlsRig r("controls.json", drawing);
        r.key(Key::W, true);
        platform::Engine& e = *r.e;
        platform::Node& camera = r.object(kCamera).node();
        auto& follow = r.component<CameraFollow>(kCamera);
        const platform::Node& target = r.object("Player/FarTarget").node();
        for (int f = 0; f < 150; ++f) {
            e.step();
            // Recorded before anything is drawn, so a drawing that leaked into the game's state
            // would show in the next frame's entries. Each frame adds three vectors: the position,
            // then the quaternion's four numbers spread over two.
            poses.push_back(camera.localPosition());
            const glm::quat q = camera.localRotation();
            poses.emplace_back(q.x, q.y, q.z);
            poses.emplace_back(q.w, 0, 0);
            if (!drawing) {
                continue;
            }
            // The stepped pose has to be read before the render calls below, which move both nodes
            // to where they are drawn.
            const glm::vec3 trueTarget = target.position();
            const glm::vec3 truePlace = camera.position();
            for (platform::EngineModule* m : e.modules()) {
                m->render(e);
            }
            const glm::vec3 drawnTarget = target.position();
            // Frames drawn exactly at a physics step prove nothing and are skipped; the counter
            // shows afterwards that enough others were checked.
            if (glm::length(drawnTarget - trueTarget) > 1e-4f) {
                ++drawnApart;
                // The same smoothed yaw and height, about the bike as it is drawn.
                const glm::vec3 c = camera.position();
                EXPECT_NEAR(c.y, truePlace.y, 1e-4f);
                EXPECT_NEAR(glm::length(glm::vec2(c.x - drawnTarget.x, c.z - drawnTarget.z)),
                            follow.distance, 1e-3f);
                EXPECT_GT(glm::dot(camera.forward(), glm::normalize(drawnTarget - c)), 0.99999f);
            }
        }
    };
    std::vector<glm::vec3> headless, windowed;
    int apart = 0, none = 0;
    ride(false, headless, none);
    ride(true, windowed, apart);
    EXPECT_GT(apart, 30) << "the bike was drawn between its physics steps";
    ASSERT_EQ(headless.size(), windowed.size());
    // Compares bits, not values, so even 0 against -0 would differ. The size check above must come
    // first, as it keeps the comparison inside both buffers.
    EXPECT_EQ(std::memcmp(headless.data(), windowed.data(), headless.size() * sizeof(glm::vec3)), 0)
        << "a window run computes what a headless run does";
}
