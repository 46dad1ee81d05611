// The spinner on decorations: each flagged local axis alone, and an upright sign that stays
// upright however long it spins (controls.json's Sign: 90 degrees a second about y).
#include <gtest/gtest.h>

#include <cmath>

#include "ControlsRig.h"
#include "platform/core/Node.h"
#include "world/ObjectRotation.h"

TEST(ObjectRotation, AnUprightSignSpinsAboutItsOwnUpWithoutTiltingHoweverLongItRuns) {
    test::ControlsRig r;
    platform::Node& sign = r.object("Sign").node();
    // An hour of play, in frames of a tenth of a second.
    for (int f = 0; f < 36000; ++f) {
        r.e->step(0.1);
    }
    EXPECT_EQ(sign.up(), glm::vec3(0, 1, 0));
    const glm::vec3 f = sign.forward();
    EXPECT_EQ(f.y, 0);
    // 30 degrees to start with, 90 a second for 3600 s: a whole number of turns on.
    EXPECT_NEAR(std::atan2(f.x, f.z) * 180 / 3.14159265f, 30, 0.5f);
}

TEST(ObjectRotation, EachFlaggedAxisTurnsAloneAndAStoppedSpinnerStaysPut) {
    const struct {
        bool x, y, z, canMove;
        glm::vec3 axis;  // local axis it turns about; 0 for none
    } cases[] = {
        {true, false, false, true, {1, 0, 0}},
        {false, false, true, true, {0, 0, 1}},
        {false, true, false, false, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        test::ControlsRig r;
        platform::SceneObject& sign = r.object("Sign");
        auto& spin = r.component<game::ObjectRotation>("Sign");
        spin.x = c.x;
        spin.y = c.y;
        spin.z = c.z;
        spin.canMove = c.canMove;
        const glm::quat start = sign.node().localRotation();
        r.e->step(0.5);  // 45 degrees
        const glm::quat turn = glm::inverse(start) * sign.node().localRotation();
        if (c.axis == glm::vec3(0)) {
            EXPECT_EQ(sign.node().localRotation(), start);
            continue;
        }
        EXPECT_NEAR(glm::degrees(glm::angle(turn)), 45, 1e-3f);
        EXPECT_NEAR(glm::dot(glm::axis(turn), c.axis), 1, 1e-5f);
    }
}
