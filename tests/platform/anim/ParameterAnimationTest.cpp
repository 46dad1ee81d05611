// ParameterAnimation: damped parameters, and the 2D and 1D blends they drive, on the walker
// fixture whose clips each hold Body at a spot of their own (so Body's place shows the weights).
#include <gtest/gtest.h>

#include <cmath>

#include "AnimTestSupport.h"
#include "platform/anim/ParameterAnimation.h"

using platform::ParameterAnimation;
using platform::SceneObject;

namespace {

constexpr float kTol = 1e-4f;

struct Walker {
    test::AnimEngine e{"walker.json"};
    SceneObject* walker = e->world().findPath("Walker");
    ParameterAnimation* anim = walker ? walker->getComponent<ParameterAnimation>() : nullptr;
    glm::vec3 body() { return e->world().findPath("Walker/Body")->node().localPosition(); }
};

}  // namespace

TEST(ParameterAnimation, DampedParametersConvergeWithoutOvershootAtAnyFrameRate) {
    Walker w;
    ASSERT_NE(w.anim, nullptr);
    // At 60 frames a second: monotonic, about 90% of the way after the damping time, there
    // after a second.
    float previous = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        w.anim->setFloat("vertical", 1, 0.2f, 1 / 60.0f);
        float v = w.anim->getFloat("vertical");
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1);
        previous = v;
        if (frame == 12) {
            EXPECT_NEAR(v, 0.91f, 0.01f) << "after the damping time";
        }
    }
    EXPECT_NEAR(previous, 1, 1e-3f);
    // The same second at 30 frames a second lands in the same place.
    w.anim->setFloat("horizontal", 0);
    for (int frame = 0; frame < 30; ++frame) {
        w.anim->setFloat("horizontal", 1, 0.2f, 1 / 30.0f);
    }
    EXPECT_NEAR(w.anim->getFloat("horizontal"), previous, 1e-5f);

    // A damping time of 0 sets at once; no time passing (a paused game) moves nothing.
    w.anim->setFloat("vertical", -1, 0, 1 / 60.0f);
    EXPECT_EQ(w.anim->getFloat("vertical"), -1);
    w.anim->setFloat("vertical", 1, 0.2f, 0);
    EXPECT_EQ(w.anim->getFloat("vertical"), -1);
    w.anim->setFloat("vertical", 0.25f);
    EXPECT_EQ(w.anim->getFloat("vertical"), 0.25f);

    // A name no blend uses: one line, however often it is set.
    for (int i = 0; i < 5; ++i) {
        w.anim->setFloat("vertcal", 1, 0.1f, 1 / 60.0f);
    }
    EXPECT_EQ(w.e.countLogged("ANIM: \"Walker\": no blend uses parameter \"vertcal\""), 1);
    EXPECT_EQ(w.anim->getFloat("nothing"), 0);
}

TEST(ParameterAnimation, TwoParametersPlaceThePoseOnThePlaneOfClips) {
    Walker w;
    EXPECT_TRUE(w.anim->isPlaying("move")) << "playAutomatically";
    struct Case {
        glm::vec2 at;
        float idle, walk, back, left, right;
    } cases[] = {
        {{0, 0}, 1, 0, 0, 0, 0},
        {{0, 1}, 0, 1, 0, 0, 0},
        {{-1, 0}, 0, 0, 0, 1, 0},
        {{0, 0.5f}, 0.5f, 0.5f, 0, 0, 0},
        {{0.5f, 0.5f}, 1 / 3.0f, 1 / 3.0f, 0, 0, 1 / 3.0f},
        {{1, 1}, 0, 0.5f, 0, 0, 0.5f},
        {{0, -2}, 0, 0, 1, 0, 0} /* beyond the back clip */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
        w.anim->setFloat("horizontal", c.at.x);
        w.anim->setFloat("vertical", c.at.y);
        w.e->step();
        EXPECT_NEAR(w.anim->clipWeight("idle"), c.idle, kTol);
        EXPECT_NEAR(w.anim->clipWeight("walk"), c.walk, kTol);
        EXPECT_NEAR(w.anim->clipWeight("back"), c.back, kTol);
        EXPECT_NEAR(w.anim->clipWeight("left"), c.left, kTol);
        EXPECT_NEAR(w.anim->clipWeight("right"), c.right, kTol);
        // Body's place is the weighted mean of the clips' places.
        glm::vec3 want(c.right - c.left, 0, c.walk - c.back);
        EXPECT_NEAR(glm::distance(w.body(), want), 0, 1e-3f);
    }

    // Damped input moves the weights smoothly from idle to walk.
    w.anim->setFloat("horizontal", 0);
    w.anim->setFloat("vertical", 0);
    w.e->step();
    float walk = 0;
    for (int frame = 0; frame < 30; ++frame) {
        w.anim->setFloat("vertical", 1, 0.1f, w.e->time().deltaTime());
        w.e->step();
        EXPECT_GE(w.anim->clipWeight("walk"), walk);
        walk = w.anim->clipWeight("walk");
        EXPECT_NEAR(w.anim->clipWeight("walk") + w.anim->clipWeight("idle"), 1, kTol);
    }
    EXPECT_GT(walk, 0.99f);
}

TEST(ParameterAnimation, OneParameterBlendsNeighboursAndKeepsTheirStepsTogether) {
    Walker w;
    w.anim->play("pace");  // from the keyframe file: idle at 0, walk at 1, run at 3
    EXPECT_FALSE(w.anim->isPlaying("move"));
    struct Case {
        float speed, idle, walk, run;
    } cases[] = {{-1, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 0}, {2, 0, 0.5f, 0.5f}, {5, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        w.anim->setFloat("speed", c.speed);
        w.e->step();
        EXPECT_NEAR(w.anim->clipWeight("idle"), c.idle, kTol);
        EXPECT_NEAR(w.anim->clipWeight("walk"), c.walk, kTol);
        EXPECT_NEAR(w.anim->clipWeight("run"), c.run, kTol);
        EXPECT_NEAR(w.body().z, c.walk + 3 * c.run, 1e-3f);
    }
    // Walk (1 s) and run (0.5 s) half and half make a 0.75 s cycle in which both legs swing
    // together: half-way through it, both clips are at their 60 degree key.
    w.anim->setFloat("speed", 2);
    w.anim->play("walk");
    w.anim->play("pace");
    w.e->step(0.375);
    SceneObject* legs = w.e->world().findPath("Walker/Legs");
    EXPECT_NEAR(test::degreesAbout(legs->node().localRotation(), {1, 0, 0}), 60, 0.1f);

    // Blends and clips are states alike: cross-fade from the blend to a plain clip.
    w.anim->crossFade("back", 0.2f);
    w.e->step(0.1);
    EXPECT_NEAR(w.anim->clipWeight("back"), 0.5f, kTol);
    EXPECT_NEAR(w.anim->clipWeight("walk") + w.anim->clipWeight("run"), 0.5f, kTol);
}
