// ClipAnimation driven through real scenes on the headless engine: play against cross-fade,
// clip lengths from glTF and keyframe files, the nodes a clip writes at a known time, and a
// paused game holding the pose.
#include <gtest/gtest.h>

#include "AnimTestSupport.h"
#include "platform/anim/ClipAnimation.h"

using platform::ClipAnimation;
using platform::SceneObject;

namespace {

constexpr float kTol = 1e-4f;
const glm::vec3 kX{1, 0, 0};

struct Arm {
    test::AnimEngine e{"arm.json"};
    SceneObject* gunman = e->world().findPath("Gunman");
    ClipAnimation* anim = gunman ? gunman->getComponent<ClipAnimation>() : nullptr;

    SceneObject* node(const char* path) { return e->world().findPath(path); }
};

}  // namespace

TEST(ClipAnimation, PlaySwitchesAtOnceAndNeverRewindsAPlayingClip) {
    Arm a;
    ASSERT_NE(a.anim, nullptr);
    EXPECT_TRUE(a.anim->isPlaying("idle")) << "playAutomatically";
    a.e->step(0.5);
    EXPECT_NEAR(a.anim->clipTime("idle"), 0.5f, kTol);
    a.anim->play("idle");
    a.e->step(0.25);
    EXPECT_NEAR(a.anim->clipTime("idle"), 0.75f, kTol) << "play of the playing clip goes on";

    a.anim->play("walk");
    a.e->step(0.1);
    EXPECT_FALSE(a.anim->isPlaying("idle")) << "play ends the others at once";
    EXPECT_NEAR(a.anim->clipWeight("walk"), 1, kTol);
    EXPECT_NEAR(a.anim->clipTime("walk"), 0.1f, kTol);

    // A clip that plays once ends at its length and holds its last pose...
    a.anim->play("shoot");
    a.e->step(0.3);
    EXPECT_TRUE(a.anim->isPlaying("shoot"));
    a.e->step(0.3);
    EXPECT_FALSE(a.anim->isPlaying("shoot"));
    EXPECT_FALSE(a.anim->isPlaying());
    glm::quat held = a.node("Gunman/Armature/UpperArm/Forearm")->node().localRotation();
    a.e->step(0.2);
    EXPECT_EQ(a.node("Gunman/Armature/UpperArm/Forearm")->node().localRotation(), held);
    // ...and a new play starts it again from the beginning.
    a.anim->play("shoot");
    a.e->step(0.1);
    EXPECT_TRUE(a.anim->isPlaying("shoot"));
    EXPECT_NEAR(a.anim->clipTime("shoot"), 0.1f, kTol);
}

TEST(ClipAnimation, CrossFadeBlendsOverItsTimeAndNeverRestartsWhatIsPlayingOrFadingIn) {
    Arm a;
    a.e->step(0.5);
    a.anim->crossFade("walk", 0.5f);
    a.e->step(0.25);
    EXPECT_NEAR(a.anim->clipWeight("walk"), 0.5f, kTol);
    EXPECT_NEAR(a.anim->clipWeight("idle"), 0.5f, kTol);
    EXPECT_TRUE(a.anim->isPlaying("idle")) << "fading out is still playing";
    EXPECT_NEAR(a.anim->clipTime("idle"), 0.75f, kTol) << "a fading clip keeps moving";

    a.anim->crossFade("walk", 0.5f);  // fading in already: goes on
    a.e->step(0.125);
    EXPECT_NEAR(a.anim->clipTime("walk"), 0.375f, kTol);
    EXPECT_NEAR(a.anim->clipWeight("walk"), 0.75f, kTol);
    a.e->step(0.25);
    EXPECT_NEAR(a.anim->clipWeight("walk"), 1, kTol);
    EXPECT_FALSE(a.anim->isPlaying("idle"));
    a.anim->crossFade("walk", 0.3f);  // playing already: goes on
    a.e->step(0.125);
    EXPECT_NEAR(a.anim->clipTime("walk"), 0.75f, kTol);

    // A clip that is fading out turns around from where it is.
    a.anim->crossFade("idle", 0.5f);
    a.e->step(0.25);
    EXPECT_NEAR(a.anim->clipWeight("walk"), 0.5f, kTol);
    a.anim->crossFade("walk", 0.5f);
    a.e->step(0.25);
    EXPECT_NEAR(a.anim->clipTime("walk"), 0.25f, kTol) << "1.0 wrapped: no restart";
    EXPECT_NEAR(a.anim->clipWeight("walk"), 0.75f, kTol);
}

TEST(ClipAnimation, ACrossFadePoseIsTheWeightedBlendOfBothClips) {
    Arm b;
    b.anim->play("walk");
    b.e->step(0.25);  // walk: upper arm at 30 degrees about X
    b.anim->crossFade("shoot", 0.5f);
    b.e->step(0.25);  // shoot moves the forearm only; the upper arm blends toward...
    SceneObject* upper = b.node("Gunman/Armature/UpperArm");
    // ...nothing of shoot's, so it stays walk's (at walk's time 0.5: 0 degrees).
    EXPECT_NEAR(test::degreesAbout(upper->node().localRotation(), kX), 0, 0.05f);
    SceneObject* forearm = b.node("Gunman/Armature/UpperArm/Forearm");
    // Forearm: walk at 0.5 s bends it 20 degrees, shoot at 0.25 s 90: half of each.
    EXPECT_NEAR(test::degreesAbout(forearm->node().localRotation(), kX), 55, 0.1f);
}

TEST(ClipAnimation, CrossFadeFromNothingStartsFromTheCurrentPose) {
    Arm a;
    a.anim->stop();
    SceneObject* forearm = a.node("Gunman/Armature/UpperArm/Forearm");
    forearm->node().setLocalRotation(glm::angleAxis(glm::radians(-40.0f), kX));
    a.anim->crossFade("shoot", 0.5f);
    a.e->step(0.25);  // half of -40 (the pose it came from) and half of 90
    EXPECT_NEAR(test::degreesAbout(forearm->node().localRotation(), kX), 25, 0.1f);
    EXPECT_NEAR(a.anim->clipWeight("shoot"), 0.5f, kTol);
}

TEST(ClipAnimation, ClipLengthsComeFromGltfAndKeyframeFiles) {
    Arm a;
    struct Case {
        const char* object;
        const char* clip;
        float length;
    } cases[] = {
        {"Gunman", "idle", 2},
        {"Gunman", "walk", 1},
        {"Gunman", "shoot", 0.5f},
        {"Gunman", "fire", 0.5f} /* another name, speed 2: the length stays the clip's */,
        {"Binary", "walk", 1} /* the .glb form of the same model */,
        {"Door", "open", 1} /* given in the file */,
        {"Door", "bob", 2} /* its last key */,
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " " + c.clip);
        auto* anim = a.node(c.object)->getComponent<ClipAnimation>();
        EXPECT_TRUE(anim->hasClip(c.clip));
        EXPECT_NEAR(anim->clipLength(c.clip), c.length, kTol);
    }
    EXPECT_TRUE(a.anim->hasClip("Walk")) << "names match regardless of case";
    EXPECT_EQ(a.anim->clipNames(), (std::vector<std::string>{"fire", "idle", "shoot", "walk"}));

    // A clip that does not exist: 0, and one line per object and name however often asked.
    EXPECT_EQ(a.anim->clipLength("jump"), 0);
    a.anim->play("jump");
    a.anim->crossFade("jump", 0.2f);
    for (int i = 0; i < 30; ++i) {
        a.e->step();
    }
    EXPECT_TRUE(a.anim->isPlaying("idle")) << "a missing clip changes nothing";
    EXPECT_EQ(a.e.countLogged("ANIM: \"Gunman\": no clip \"jump\""), 1);
    a.node("Door")->getComponent<ClipAnimation>()->play("jump");
    // A model without animations: one line when the object wakes.
    EXPECT_EQ(a.e.countLogged("ANIM: \"Crate\": \"model:prop.gltf\" has no animations"), 1);
    EXPECT_FALSE(a.node("Crate")->getComponent<ClipAnimation>()->isPlaying());
    EXPECT_EQ(a.e.countLogged("ANIM: \"Door\": no clip \"jump\" (it has: bob, open)"), 1);
}

TEST(ClipAnimation, ClipsWriteTheirNodesAtAKnownTime) {
    Arm a;
    // The model's node tree is made below the object, named as in the file.
    for (const char* path : {"Gunman/Armature", "Gunman/Armature/UpperArm/Forearm/Hand/Gun"}) {
        EXPECT_NE(a.node(path), nullptr) << path;
    }
    EXPECT_EQ(a.node("Gunman/Armature/Body"), nullptr) << "the skinned mesh is no node to move";
    SceneObject* upper = a.node("Gunman/Armature/UpperArm");
    SceneObject* armature = a.node("Gunman/Armature");
    a.anim->play("walk");
    a.e->step(0.25);  // a key: 30 degrees, and the armature half-way up its bob
    EXPECT_NEAR(test::degreesAbout(upper->node().localRotation(), kX), 30, 0.01f);
    EXPECT_NEAR(armature->node().localPosition().y, 0.275f, kTol);
    a.e->step(0.125);  // half-way between the keys at 30 and 0 degrees
    EXPECT_NEAR(test::degreesAbout(upper->node().localRotation(), kX), 15, 0.01f);

    // A keyframe file: a looping bob on the object itself (wrapped at 2 s) and a step track.
    SceneObject* door = a.node("Door");
    auto* doorAnim = door->getComponent<ClipAnimation>();
    doorAnim->play("bob");
    a.e->step(2.25);
    EXPECT_NEAR(door->node().localPosition().y, 0.25f, kTol);
    EXPECT_EQ(a.node("Door/Hinge/Panel")->node().localScale(), glm::vec3(1));
    a.e->step(1);
    EXPECT_EQ(a.node("Door/Hinge/Panel")->node().localScale(), glm::vec3(2));
}

TEST(ClipAnimation, BonesCarryWhatHangsOnThem) {
    // Shoot at its peak: the forearm points forward (+Z) and the hand (a cubic-spline key) sits
    // 0.9 along it; the gun, a mesh parented to the hand in the model, comes along.
    Arm b;
    b.anim->play("shoot");
    b.e->step(0.25);
    glm::vec3 hand = b.node("Gunman/Armature/UpperArm/Forearm/Hand")->node().position();
    EXPECT_NEAR(glm::distance(hand, glm::vec3(0, 1.25f, 0.9f)), 0, 1e-3f);
    glm::vec3 gun = b.node("Gunman/Armature/UpperArm/Forearm/Hand/Gun")->node().position();
    EXPECT_NEAR(glm::distance(gun, glm::vec3(0, 1.1f, 0.9f)), 0, 1e-3f);
}

TEST(ClipAnimation, APausedGameHoldsEveryPose) {
    Arm a;
    SceneObject* hinge = a.node("Door/Hinge");
    auto* door = a.node("Door")->getComponent<ClipAnimation>();
    door->play("open");
    a.e->step(0.25);
    const glm::vec3 yAxis(0, 1, 0);
    EXPECT_NEAR(test::degreesAbout(hinge->node().localRotation(), yAxis), 22.5f, 0.01f);
    a.e->time().setTimeScale(0);
    for (int i = 0; i < 30; ++i) {
        a.e->step();
    }
    EXPECT_NEAR(test::degreesAbout(hinge->node().localRotation(), yAxis), 22.5f, 0.01f);
    EXPECT_NEAR(door->clipTime("open"), 0.25f, kTol);
    a.e->time().setTimeScale(1);
    a.e->step();  // the scale set between frames applies from this one
    a.e->step(0.25);
    EXPECT_GT(test::degreesAbout(hinge->node().localRotation(), yAxis), 22.5f + 20);
}

TEST(ClipAnimation, EveryCopyOfATemplateMovesItsOwnNodes) {
    Arm a;
    auto tpl = a.e->findTemplate("Gunman");
    ASSERT_TRUE(tpl);
    SceneObject& first = a.e->instantiate(*tpl, glm::vec3(5, 0, 0));
    SceneObject& second = a.e->instantiate(*tpl, glm::vec3(-5, 0, 0));
    auto* shooter = first.getComponent<ClipAnimation>();
    EXPECT_NEAR(shooter->clipLength("shoot"), 0.5f, kTol) << "known as soon as it exists";
    shooter->play("shoot");
    a.e->step(0.25);
    const char* hand = "Armature/UpperArm/Forearm/Hand";
    EXPECT_NEAR(glm::distance(first.find(hand)->node().position(), glm::vec3(5, 1.25f, 0.9f)), 0,
                1e-3f);
    EXPECT_TRUE(second.getComponent<ClipAnimation>()->isPlaying("idle"));
    EXPECT_NEAR(second.find(hand)->node().position().z, 0, 0.05f) << "the other one idles";

    // A disabled player stands still and goes on from there when enabled again.
    auto* idler = second.getComponent<ClipAnimation>();
    float before = idler->clipTime("idle");
    idler->setEnabled(false);
    a.e->step(0.5);
    EXPECT_EQ(idler->clipTime("idle"), before);
    idler->setEnabled(true);
    a.e->step(0.5);
    EXPECT_NEAR(idler->clipTime("idle"), before + 0.5f, kTol);
}
