// The same inputs give the same poses on every run: replays and the level-playing bot stand on
// it.
#include <gtest/gtest.h>

#include <cstring>

#include "PhysicsProbe.h"
#include "platform/physics/Rigidbody.h"

using test::PhysicsScene;

namespace {

// Runs the pile for two seconds with bullets fired into it and a crate shoved now and then;
// returns every body's pose, bit for bit.
std::vector<float> ride(bool loadAnotherSceneFirst) {
    PhysicsScene s;
    if (loadAnotherSceneFirst) {
        s.load("contacts");  // a scene before leaves nothing behind in the simulation
        s.frames(30);
    }
    s.load("pile");
    auto bullet = s->findTemplate("PhysicsBullet");
    for (int frame = 0; frame < 120; ++frame) {
        if (frame % 10 == 0) {
            platform::SceneObject& b =
                s->instantiate(*bullet, glm::vec3(-6, 1 + frame * 0.01f, 0.1f * frame),
                               glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
            b.getComponent<platform::Rigidbody>()->velocity = b.node().forward() * 30.0f;
        }
        if (frame == 40) {
            s.find("Pile/C2").getComponent<platform::Rigidbody>()->addForce(
                {0, 0, 8}, platform::ForceMode::Impulse);
        }
        s->step();
    }
    std::vector<float> poses;
    for (platform::Rigidbody* rb : s->world().findObjectsOfType<platform::Rigidbody>()) {
        glm::vec3 p = rb->node().position();
        glm::quat q = rb->node().rotation();
        poses.insert(poses.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return poses;
}

}  // namespace

TEST(Determinism, TwoRunsOfTheSameSimulationEndAtTheSamePoses) {
    std::vector<float> first = ride(false);
    std::vector<float> second = ride(false);
    std::vector<float> afterAnother = ride(true);
    ASSERT_GT(first.size(), 7u * 8);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    ASSERT_EQ(first.size(), afterAnother.size());
    EXPECT_EQ(std::memcmp(first.data(), afterAnother.data(), first.size() * sizeof(float)), 0);
    // And the pile did move: this is not two runs of nothing.
    EXPECT_NE(first[1], 1.0f);
}
