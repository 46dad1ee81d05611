// Scene loads (requested, immediate and in the background), templates, look-ups and messages,
// on the fixture scenes in tests/scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "helpers/Recorder.h"
#include "helpers/TestEngine.h"

using platform::Ref;
using platform::SceneObject;
using test::Recorder;

namespace {

// Requests a scene load and goes on working in the same handler.
struct Leaver : platform::Component {
    std::string target = "second";
    // Also the guard in update(): the load is asked for once, however many frames follow.
    bool ranAfterRequest = false;
    bool sceneStillHere = false;
    void update() override {
        if (ranAfterRequest) {
            return;
        }
        engine().scenes().loadScene(std::string_view(target));
        ranAfterRequest = true;
        // Looks up an object of the old scene right after the request; a load that took effect
        // inside the call would already have removed it.
        sceneStillHere = engine().world().findPath("A") != nullptr;
    }
};

}  // namespace

// A Leaver on "A" asks for the load during its update, and a single step must then finish the
// frame and switch the scene.
TEST(Scenes, LoadRequestedInAHandlerReplacesTheSceneOnlyAtTheEndOfTheFrame) {
    test::TestEngine e;
    e.load("lifecycle");
    auto& leaver = e->world().findPath("A")->addComponent<Leaver>();
    // The event list is shared and static, so what loading "lifecycle" recorded has to go before
    // the frame under test.
    Recorder::events().clear();
    e->step();
    // The handler's later statements ran against the old scene, and the other updates of the
    // frame still ran before the switch.
    auto events = Recorder::events();
    EXPECT_NE(std::find(events.begin(), events.end(), "C:update"), events.end());
    // The list was cleared after the first load, so this awake can only come from the new scene.
    EXPECT_NE(std::find(events.begin(), events.end(), "B:awake"), events.end());
    EXPECT_EQ(e->scenes().currentName(), "second");
    EXPECT_EQ(e->scenes().currentBuildIndex(), 1);
    EXPECT_EQ(e->world().findPath("A"), nullptr);
    (void)leaver;  // destroyed with its scene
}

TEST(Scenes, ObjectsKeptAcrossScenesSurviveAndComeFirstInLookUps) {
    test::TestEngine e;
    e.load("lifecycle");
    // Name and tag are chosen to collide with an object in "second", so that the look-ups have two
    // candidates to order.
    SceneObject& keeper = e->world().createObject("B");
    keeper.setTag(platform::Tag("Player"));
    e->world().keepAcrossScenes(keeper);
    // A Ref reads empty once its object is destroyed, whereas the plain reference would dangle;
    // that is how survival can be tested at all.
    Ref<SceneObject> kept(keeper);
    e.load("second");
    ASSERT_TRUE(kept);
    // Both are named "B" and tagged Player: the survivor, being older, is found first.
    EXPECT_EQ(e->world().find("B"), kept.get());
    EXPECT_EQ(e->world().findWithTag("Player"), kept.get());
    // The survivor and the new scene's own object: being found first does not hide the other.
    EXPECT_EQ(e->world().findObjectsWithTag("Player").size(), 2u);
}

TEST(Scenes, HeldBackAsyncLoadNeverReportsDoneAndActivatesOnceAllowed) {
    test::TestEngine e;
    e.load("lifecycle");
    auto op = e->scenes().loadSceneAsync("second");
    // Set before the first step, so the load has no chance to activate in between.
    op->setAllowActivation(false);
    // The file is read in the background in real time, hence the short sleeps. The limit of 300
    // rounds makes a stalled load fail the checks below instead of hanging the test.
    for (int i = 0; i < 300 && op->progress() < 0.9f; ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // While activation is held back, progress stops at 0.9; the rest belongs to the activation.
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    e->runFor(2);
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(e->scenes().currentName(), "lifecycle");
    op->setAllowActivation(true);
    // Loading has already finished, so one frame is enough to activate.
    e->step();
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(e->scenes().currentName(), "second");
}

TEST(Scenes, RefusedLoadsLeaveTheRunningSceneAsItWas) {
    // A listed scene whose file went missing after the start-up check.
    test::TempDir content;
    std::filesystem::create_directories(content.path() / "scenes");
    std::filesystem::copy_file(std::filesystem::path(MP_TEST_SCENES) / "lifecycle.json",
                               content.path() / "scenes" / "lifecycle.json");
    // "file" is relative to the content folder, not to scenes/, which is why the error below names
    // content/does-not-exist.json.
    std::ofstream(content.path() / "registry.json")
        << R"({"scenes": ["lifecycle", {"name": "missing", "file": "does-not-exist.json"}]})";
    test::TestEngine e(content.path());
    e.load("lifecycle");
    e->scenes().loadScene(std::string_view("no-such-scene"));
    // Both bad requests are made before the one step, and each must leave its own message in the
    // log.
    e->scenes().loadScene(1);  // "missing": listed, but its file does not exist
    e->step();
    EXPECT_EQ(e->scenes().currentName(), "lifecycle");
    EXPECT_NE(e->world().findPath("A"), nullptr);
    EXPECT_TRUE(e.logged("no scene named \"no-such-scene\""));
    EXPECT_TRUE(e.logged("cannot read content/does-not-exist.json"));

    auto op = e->scenes().loadSceneAsync("missing");
    // A background load reports its failure through the operation, some frames later, so this
    // polls with the same kind of limit as a successful load.
    for (int i = 0; i < 300 && !op->failed(); ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->failed());
    // Failed and done are separate states: code that waits for isDone() alone would never see this
    // load end.
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(e->scenes().currentName(), "lifecycle");
}

TEST(Scenes, ReferencesResolveByPathAndTemplatesRemapToTheCopy) {
    test::TestEngine e;
    e.load("refs");
    SceneObject* holder = e->world().findPath("Holder");
    ASSERT_NE(holder, nullptr);
    auto* h = holder->getComponent<Recorder>();
    EXPECT_EQ(h->other.get(), e->world().findPath("Canvas/Panel/Button"))
        << "paths reach objects below an inactive parent";
    EXPECT_EQ(h->peer.get(), e->world().findPath("Canvas/Panel")->getComponent<Recorder>());
    ASSERT_EQ(h->peers.size(), 2u);
    EXPECT_TRUE(h->peers[0]);
    // An entry without a target keeps its place in the list as an empty reference, so the size
    // stays 2.
    EXPECT_FALSE(h->peers[1]);
    EXPECT_NEAR(holder->node().position().y, 2.0f, 1e-5f);
    // A quarter turn about Y takes forward onto X; the tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(holder->node().forward().x, 1.0f, 1e-5f) << "rotation [0, 90, 0] faces +X";

    // A template placed in the scene with an override of one component field.
    SceneObject* placed = e->world().findPath("PlacedCrate");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getComponent<Recorder>()->label, "override");
    // "Lid" is looked up below the placed object, so a reference still pointing into the template
    // would not match.
    EXPECT_EQ(placed->getComponent<Recorder>()->other.get(), placed->find("Lid"));
    EXPECT_TRUE(placed->compareTag("Enemy"));

    // Spawned copies point into themselves, not into the template or each other.
    auto crate = e->findTemplate("Crate");
    ASSERT_TRUE(crate);
    SceneObject& a = e->instantiate(*crate, glm::vec3(1, 0, 0));
    SceneObject& b = e->instantiate(*crate, glm::vec3(2, 0, 0));
    // One copy is checked through its object reference and the other through its component
    // reference, as both kinds have to be remapped.
    EXPECT_EQ(a.getComponent<Recorder>()->other.get(), a.find("Lid"));
    EXPECT_EQ(b.getComponent<Recorder>()->peer.get(), b.find("Lid")->getComponent<Recorder>());
    EXPECT_NE(&a, &b);
    EXPECT_FLOAT_EQ(b.node().position().x, 2.0f);
}

TEST(Scenes, MessagesReachEveryReceiverAndNoneIsAnError) {
    test::TestEngine e;
    e.load("refs");
    SceneObject* crate = e->world().findPath("PlacedCrate");
    // The result is the number of components that took the message, here the Recorder and the
    // DamageTaker.
    EXPECT_EQ(e->sendMessage(*crate, "ApplyDamage", 25.0f), 2);
    EXPECT_FLOAT_EQ(crate->getComponent<Recorder>()->damage, 25.0f);
    EXPECT_FLOAT_EQ(crate->getComponent<test::DamageTaker>()->taken, 25.0f);
    EXPECT_EQ(e->sendMessage(*crate, "ApplyDamage", 5), 2) << "an int reaches a float operation";
    // DamageTaker adds up what it receives: 25 + 5 = 30.
    EXPECT_FLOAT_EQ(crate->getComponent<test::DamageTaker>()->taken, 30.0f);

    EXPECT_EQ(e->sendMessage(*crate->find("Lid"), "NoSuchOperation"), 0);
    EXPECT_TRUE(e.logged("\"NoSuchOperation\" sent to \"PlacedCrate/Lid\" has no receiver"));
    // An argument that cannot be converted counts as not received, although the operation exists.
    EXPECT_EQ(e->sendMessage(*crate, "ApplyDamage", std::string("lots")), 0);
    EXPECT_TRUE(e.logged("expects a float"));
}

TEST(Scenes, HandlesReadEmptyOnceTheirTargetIsGone) {
    test::TestEngine e;
    e.load("refs");
    auto* h = e->world().findPath("Holder")->getComponent<Recorder>();
    // Taken while the pointer is still valid; after the change of scene, `h` itself must not be
    // used, only this Ref.
    Ref<Recorder> holder(h);
    // Takes Panel and Button along, the targets of `peer` and `other`. Holder stands outside
    // Canvas, so `h` stays valid for the checks after the step.
    e->world().destroy(*e->world().findPath("Canvas"));
    e->step();
    EXPECT_FALSE(h->other);
    EXPECT_FALSE(h->peer);
    EXPECT_FALSE(h->peers[0]);
    e.load("second");
    EXPECT_FALSE(holder) << "a scene change destroys the old scene's objects";
}
