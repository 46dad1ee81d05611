// The order in which the engine calls a component over its life, driven through fixture scenes.
#include <gtest/gtest.h>

#include "helpers/Recorder.h"
#include "helpers/TestEngine.h"

using platform::SceneObject;
using test::Recorder;

namespace {

std::vector<std::string> take() {
    auto e = Recorder::events();
    Recorder::events().clear();
    return e;
}

using Events = std::vector<std::string>;

}  // namespace

TEST(Lifecycle, SceneLoadWakesActiveObjectsThenStartsBeforeTheFirstUpdate) {
    test::TestEngine e;
    Recorder::events().clear();
    e.load("lifecycle");
    // Awake even for a disabled component; onEnable only for enabled ones; nothing on the
    // inactive object; nothing started yet.
    EXPECT_EQ(take(), (Events{"A1:awake", "A1:onEnable", "A2:awake", "C:awake", "C:onEnable"}));
    e->step();
    EXPECT_EQ(take(), (Events{"A1:start", "C:start", "A1:update", "C:update"}));
    e->step();
    EXPECT_EQ(take(), (Events{"A1:update", "C:update"}));
}

TEST(Lifecycle, ObjectsActivatedAndComponentsEnabledLaterFollowTheSameOrder) {
    test::TestEngine e;
    e.load("lifecycle");
    e->step();
    take();
    SceneObject* sleeper = e->world().findPath("Sleeper");
    ASSERT_NE(sleeper, nullptr);
    sleeper->setActive(true);
    EXPECT_EQ(take(), (Events{"S:awake", "S:onEnable"}));
    e->step();
    EXPECT_EQ(take(), (Events{"S:start", "A1:update", "C:update", "S:update"}));

    auto* a2 = e->world().findPath("A")->getComponents<Recorder>()[1];
    a2->setEnabled(true);
    EXPECT_EQ(take(), (Events{"A2:onEnable"}));
    e->step();
    EXPECT_EQ(take(), (Events{"A2:start", "A1:update", "A2:update", "C:update", "S:update"}));

    // Deactivating a parent disables its children; reactivating enables them without a second
    // awake or start.
    e->world().findPath("A")->setActive(false);
    EXPECT_EQ(take(), (Events{"A1:onDisable", "A2:onDisable", "C:onDisable"}));
    e->step();
    EXPECT_EQ(take(), (Events{"S:update"}));
    e->world().findPath("A")->setActive(true);
    EXPECT_EQ(take(), (Events{"A1:onEnable", "A2:onEnable", "C:onEnable"}));
}

TEST(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesThenReadEmpty) {
    test::TestEngine e;
    e.load("lifecycle");
    e->step();
    take();
    SceneObject* a = e->world().findPath("A");
    platform::Ref<SceneObject> ref(a);
    platform::Ref<Recorder> child(a->find("Child")->getComponent<Recorder>());
    e->world().destroy(*a);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    EXPECT_TRUE(Recorder::events().empty());
    e->step();
    // The frame's updates skip nothing yet (A1 is still live this frame), then A goes.
    EXPECT_EQ(take(), (Events{"A1:update", "C:update", "A1:onDisable", "C:onDisable",
                              "A1:onDestroy", "A2:onDestroy", "C:onDestroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(child);
    EXPECT_EQ(e->world().find("A"), nullptr);
}

TEST(Lifecycle, TimedDestroyWaitsScaledTime) {
    test::TestEngine e;
    e.load("lifecycle");
    platform::Ref<SceneObject> ref(e->world().findPath("A"));
    e->world().destroy(*ref, 1.0);
    e->runFor(0.9);
    EXPECT_TRUE(ref);
    e->time().setTimeScale(0);
    e->runFor(5);
    EXPECT_TRUE(ref) << "a paused game keeps timed destroys waiting";
    e->time().setTimeScale(1);
    e->runFor(0.2);
    EXPECT_FALSE(ref);
}

TEST(Lifecycle, ExceptionInOneComponentIsLoggedAndTheFrameGoesOn) {
    struct Thrower : platform::Component {
        void update() override { throw std::runtime_error("boom"); }
    };
    test::TestEngine e;
    e.load("lifecycle");
    e->world().findPath("A")->addComponent<Thrower>();
    take();
    e->step();
    EXPECT_TRUE(e.logged("boom"));
    auto events = take();
    EXPECT_NE(std::find(events.begin(), events.end(), "C:update"), events.end());
}

namespace {

// Notes every per-frame call; the first update of "spawner" adds a new object that steps too.
class Stepper : public platform::Component {
public:
    std::string label;
    bool spawner = false;
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixed"); }
    void update() override {
        note("update");
        if (spawner) {
            spawner = false;
            engine().world().createObject("Spawned").addComponent<Stepper>().label = "N";
        }
    }
    void lateUpdate() override { note("late"); }
    void note(const char* what) { Recorder::events().push_back(label + ":" + what); }
};

// A neighbour with no per-frame call of its own.
class Quiet : public platform::Component {};

}  // namespace

TEST(Lifecycle, EveryPassKeepsJoiningOrderAcrossDestroysSpawnsAndLateStarts) {
    test::TestEngine e;
    platform::World& w = e->world();
    auto add = [&](const char* name) -> Stepper& {
        SceneObject& o = w.createObject(name);
        o.addComponent<Quiet>();
        Stepper& s = o.addComponent<Stepper>();
        s.label = name;
        return s;
    };
    Stepper& waiting = add("W");
    waiting.setEnabled(false);
    add("A");
    Stepper& b = add("B");
    add("C").spawner = true;
    take();
    e->step(0.02);  // one physics step a frame
    EXPECT_EQ(take(), (Events{"A:start", "B:start", "C:start", "A:update", "B:update", "C:update",
                              "A:late", "B:late", "C:late"}));
    // What C spawned waits for the next frame; B goes at the end of this one.
    w.destroy(b.object());
    e->step(0.02);
    EXPECT_EQ(take(), (Events{"A:fixed", "B:fixed", "C:fixed", "N:start", "A:update", "B:update",
                              "C:update", "N:update", "A:late", "B:late", "C:late", "N:late"}));
    // Enabled late, W starts then, and steps ahead of everything that joined after it.
    waiting.setEnabled(true);
    e->step(0.02);
    EXPECT_EQ(take(), (Events{"A:fixed", "C:fixed", "N:fixed", "W:start", "W:update", "A:update",
                              "C:update", "N:update", "W:late", "A:late", "C:late", "N:late"}));
}
