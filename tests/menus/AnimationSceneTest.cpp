// The chase cut-scene that loads the level, on its real scene: which chase and which level a
// choice gives, the robbers' walk and the chase it starts, the ways to skip and that the
// hand-over happens once, a restart and a paused level coming back through it, the loading
// screen that shows the load's progress and is seen for a frame at most after the chase, and
// positions and calls with nothing to act on.
#include <algorithm>
#include <map>

#include "menus/AnimationManager.h"
#include "menus/AnimationScene.h"
#include "menus/MenuFixture.h"
#include "platform/core/Node.h"
#include "platform/core/SceneManager.h"
#include "platform/packages/CarAIController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Image.h"
#include "world/NavMeshMovement.h"

using game::AnimationManager;
using game::AnimationScene;
using game::NavMeshMovement;

namespace {

constexpr const char* kSkip = "Canvas/Letterbox/Bottom/Skip";
constexpr const char* kLoading = "Canvas/Loading";

class AnimationSceneTest : public test::MenuFixture {
protected:
    AnimationSceneTest() {
        // Left by an earlier test's walkers and hand-overs.
        NavMeshMovement::isReached = false;
        AnimationManager::isSkipped = false;
    }
    ~AnimationSceneTest() override { e->scenes().setBackgroundLoadFilter({}); }

    /// Enters the cut-scene for level `level` of mission `mission` and runs its first frame.
    void enter(int level, int mission) {
        game::LevelSelection::LevelSelect = level;
        game::MissionSelection::MissionSelect = mission;
        go("AnimationScene");
    }
    AnimationManager& manager() { return controller<AnimationManager>(); }
    AnimationScene& cutscene() { return controller<AnimationScene>(); }
    std::string load() { return manager().load().describe(); }
    std::string chase(int k) { return "Animations/Chase" + std::to_string(k); }
    platform::Camera* actionCam(int k) {
        platform::SceneObject* o = find(chase(k) + "/Cameras/CarActionCam");
        return o ? o->getComponent<platform::Camera>() : nullptr;
    }
    /// Hand-overs since the test began or since countHandOversFromNow.
    int handOvers() {
        int n = 0;
        for (const auto& line : platform::Log::capturedSince(logFrom_)) {
            n += line.text.starts_with("CUTSCENE: hand-over") ? 1 : 0;
        }
        return n;
    }
    void countHandOversFromNow() { logFrom_ = platform::Log::capturedTotal(); }
    /// Shows the level load as still preparing, whatever the worker has done, until `release`.
    void holdLoad(float progress) {
        e->scenes().setBackgroundLoadFilter([this, progress](platform::BackgroundLoadView& v) {
            if (held_) {
                v.prepared = false;
                v.progress = progress;
            }
        });
        held_ = true;
    }
    void release() { held_ = false; }
    /// Frames drawn with the loading screen up until the level replaced the cut-scene: a frame
    /// is drawn after its end, so it shows the loading screen when at its end the cut-scene is
    /// still there with the screen up.
    int framesOfLoadingScreen(double timeout) {
        int frames = 0;
        for (int i = 0; i < timeout * 60 && scene() == "AnimationScene"; ++i) {
            e->step();
            frames += scene() == "AnimationScene" && active(kLoading) ? 1 : 0;
        }
        return frames;
    }

    bool held_ = false;
    std::size_t logFrom_ = platform::Log::capturedTotal();
};

TEST_F(AnimationSceneTest, TheChoiceGivesTheLevelPlaceItsChaseAndItsLevel) {
    struct Case {
        int mission, level;
        int place;
    };
    for (const Case& c :
         {Case{1, 1, 1}, Case{2, 7, 2}, Case{3, 13, 3}, Case{1, 4, 4}, Case{4, 20, 5}}) {
        SCOPED_TRACE(testing::Message() << "mission " << c.mission << " level " << c.level);
        enter(c.level, c.mission);
        const std::string level = "level" + std::to_string(c.place);
        EXPECT_EQ(load(), level + ":held") << "loading from the first frame, held back";
        ASSERT_EQ(manager().Animations.size(), 5u);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(active(chase(k)), k == c.place) << "chase " << k;
            EXPECT_EQ(manager().Animations[k - 1].get(), find(chase(k)));
            EXPECT_EQ(active("Robbers/Chase" + std::to_string(k)), k == c.place)
                << "the robbers of chase " << k;
        }
        EXPECT_EQ(text("Canvas/TitleCard/Level"), "LEVEL " + std::to_string(c.level));
        EXPECT_FALSE(active(kLoading));
        e->runFor(2);
        EXPECT_EQ(scene(), "AnimationScene") << "the level waits for the hand-over";
        press(kSkip);
        EXPECT_EQ(scene(), level);
    }
}

TEST_F(AnimationSceneTest, ARobberAtTheCarStartsTheChaseAndFourSecondsLaterTheLevelComes) {
    enter(7, 2);  // downtown
    const std::string c = chase(2);
    auto cars = e->world().findObjectsOfType<platform::CarAIController>();
    ASSERT_EQ(cars.size(), 2u) << "the getaway car and the police bike";
    for (auto* car : cars) {
        EXPECT_FALSE(car->enabled()) << car->object().path() << " waits for the chase";
    }
    ASSERT_NE(actionCam(2), nullptr);
    EXPECT_FALSE(actionCam(2)->enabled());
    EXPECT_TRUE(find(c + "/Cameras/WalkCam")->getComponent<platform::Camera>()->enabled());

    ASSERT_TRUE(e.until([&] { return NavMeshMovement::isReached; }, 8)) << "nobody got there";
    EXPECT_FALSE(find("Robbers/Chase2/Robber1")->activeSelf()) << "in the car";
    e->step();
    EXPECT_TRUE(cutscene().chaseStarted());
    EXPECT_FALSE(active("Robbers")) << "every robber hidden";
    for (auto* car : cars) {
        EXPECT_TRUE(car->enabled()) << car->object().path();
    }
    EXPECT_TRUE(actionCam(2)->enabled());
    EXPECT_TRUE(cutscene().isInvoking("Play"));
    EXPECT_TRUE(played("tireSkid"));
    EXPECT_TRUE(played("carEngine"));
    EXPECT_EQ(text("Canvas/Letterbox/Bottom/Subtitle"), "RIDER: Finally, RB. You are busted!");
    e->step();
    EXPECT_FALSE(find(c + "/Cameras/WalkCam")->getComponent<platform::Camera>()->enabled())
        << "the walk's camera gives way";

    countHandOversFromNow();
    int frames = 1;  // the frame the chase started in
    while (scene() == "AnimationScene" && frames < 60 * 6) {
        e->step();
        ++frames;
    }
    EXPECT_EQ(scene(), "level2");
    EXPECT_NEAR(frames / 60.0, 4.0, 1.5 / 60) << "the hand-over four seconds after the start";
    EXPECT_EQ(handOvers(), 1);
    EXPECT_TRUE(AnimationManager::isSkipped);
}

/// The drawn objects under `node` (those with a MeshRenderer), by their path below it, with
/// their places in `frame`'s coordinates (the world's without one).
void drawnBelow(platform::Node& node, const std::string& path, const platform::Node* frame,
                std::map<std::string, glm::vec3>& out) {
    for (std::size_t i = 0; i < node.childCount(); ++i) {
        platform::Node& c = node.child(i);
        const std::string p = path + "/" + c.object().name();
        if (c.object().getComponent<platform::MeshRenderer>() != nullptr) {
            out[p] = frame != nullptr ? frame->inverseTransformPoint(c.position()) : c.position();
        }
        drawnBelow(c, p, frame, out);
    }
}

// The chase of level place k is set in the city of level k: what it draws of a city is that
// city's own, where that city has it, with the city's landmark among it and the city's air.
TEST_F(AnimationSceneTest, EveryChaseIsSetInACornerOfItsLevelsCity) {
    struct Case {
        int place;
        const char* district;
        const char* landmark;
    };
    const Case cases[] = {{1, "Club District", "/Landmarks/Club"},
                          {2, "Downtown", "/Landmarks/PoliceHQ"},
                          {3, "Sea Port Docks", "/Landmarks/Crane2"},
                          {4, "Industrial Zone", "/Landmarks/Chimney1"},
                          {5, "City Tower", "/Landmarks/Tower"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chase " << c.place);
        std::string error;
        const std::string cityFile = "city" + std::to_string(c.place) + ".json";
        ASSERT_TRUE(e->scenes().loadFileNow(
            std::filesystem::path(MP_SOURCE_DIR) / "content" / "scenes" / "cities" / cityFile,
            error))
            << error;
        std::map<std::string, glm::vec3> city;
        platform::SceneObject* cityRoot = find("City");
        ASSERT_NE(cityRoot, nullptr);
        drawnBelow(cityRoot->node(), "", nullptr, city);
        const glm::vec4 air = e->world().findObjectOfType<platform::RenderSettings>()->fogColor;

        enter(c.place, 1);
        EXPECT_EQ(text("Canvas/TitleCard/District"), c.district);
        platform::SceneObject* stage = find(chase(c.place));
        std::map<std::string, glm::vec3> shown;
        drawnBelow(find(chase(c.place) + "/City")->node(), "", &stage->node(), shown);
        int fromTheCity = 0;
        for (const auto& [path, at] : shown) {
            auto it = city.find(path);
            if (it == city.end()) {
                continue;  // the stage's own door
            }
            ++fromTheCity;
            EXPECT_LT(glm::distance(it->second, at), 0.01f) << path << " where the city has it";
        }
        EXPECT_GT(fromTheCity, 100) << "a street of that city, not a few pieces of it";
        EXPECT_LT(shown.size(), city.size() / 2) << "a corner of it: the camera sees no more";
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const auto& o) {
            return o.first == c.landmark || o.first.starts_with(std::string(c.landmark) + "/");
        })) << c.landmark;
        EXPECT_EQ(find(chase(c.place) + "/Sun")->getComponent<platform::RenderSettings>()->fogColor,
                  air)
            << "the city's light and air";
    }
}

// Every place's chase, as a player sees it: the robbers walk out for a few seconds and get to
// the car, the car gets away down the road of that level's city with the police bike closing
// in behind it, and the chase camera keeps both in the picture.
TEST_F(AnimationSceneTest, InEveryCityTheRobbersWalkToTheCarAndTheBikeChasesItDownTheRoad) {
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE(testing::Message() << "chase " << k);
        NavMeshMovement::isReached = false;
        enter(k, 1);
        const std::string c = chase(k);
        const glm::vec3 robber0 =
            find("Robbers/Chase" + std::to_string(k) + "/Robber1")->node().position();
        int walked = 0;
        while (!cutscene().chaseStarted() && walked < 60 * 10) {
            e->step();
            ++walked;
        }
        ASSERT_TRUE(cutscene().chaseStarted()) << "nobody got to the car";
        EXPECT_GE(walked / 60.0, 3.5) << "a walk a player can follow";
        EXPECT_LE(walked / 60.0, 7.0) << "and not a long wait";
        platform::SceneObject* car = find(c + "/Cars/Getaway");
        platform::SceneObject* bike = find(c + "/Cars/PoliceBike");
        EXPECT_GT(glm::distance(robber0, car->node().position()), 6.0f)
            << "they came from a door, not from beside the car";
        const glm::vec3 car0 = car->node().position();
        const float gap0 = glm::distance(car0, bike->node().position());
        cutscene().cancelInvoke("Play");  // the whole four seconds and a bit, no hand-over
        float closest = gap0;
        for (int i = 0; i < 60 * 4; ++i) {
            e->step();
            closest =
                std::min(closest, glm::distance(car->node().position(), bike->node().position()));
            ASSERT_GT(bike->node().up().y, 0.99f) << "the bike stays upright, frame " << i;
        }
        const glm::vec3 at = car->node().position();
        const glm::vec3 behind = at - bike->node().position();
        EXPECT_GT(glm::distance(at, car0), 35.0f) << "the getaway car is off down the road";
        EXPECT_GT(glm::length(car->getComponent<platform::Rigidbody>()->velocity), 8.0f)
            << "and still going: nothing stopped it";
        EXPECT_LT(closest, gap0 * 0.6f) << "the bike closes in";
        EXPECT_GT(glm::dot(behind, car->node().forward()), 0.0f) << "from behind the car";
        EXPECT_LT(glm::length(behind), 40.0f) << "near enough to be in the picture";
        EXPECT_LT(glm::distance(find(c + "/Cameras/CarActionCam")->node().position(), at), 16.0f)
            << "the camera keeps up with the car";
    }
}

TEST_F(AnimationSceneTest, EveryWayToSkipHandsOverAtOnce) {
    struct Case {
        const char* how;
        std::function<void()> skip;
    };
    const Case cases[] = {
        {"touch", [this] { press(kSkip); }},
        {"Enter", [this] { key(platform::Key::Enter); }},
        {"Space", [this] { key(platform::Key::Space); }},
        {"Escape", [this] { key(platform::Key::Back); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        enter(3, 1);
        e->runFor(1);
        countHandOversFromNow();
        c.skip();
        EXPECT_EQ(scene(), "level3");
        EXPECT_EQ(handOvers(), 1);
    }
}

TEST_F(AnimationSceneTest, ASkipBeforeTheRobbersArriveHandsOverOnce) {
    enter(1, 1);
    holdLoad(0.6f);  // the level is still being prepared
    e->runFor(1);
    ASSERT_FALSE(NavMeshMovement::isReached);
    countHandOversFromNow();
    press(kSkip);
    EXPECT_TRUE(AnimationManager::isSkipped);
    EXPECT_FALSE(active(chase(1))) << "the chase went";
    EXPECT_TRUE(active(kLoading));
    EXPECT_EQ(load(), "level1:allowed");
    EXPECT_EQ(
        find(kLoading + std::string("/Bar/Fill"))->getComponent<platform::Image>()->fillAmount,
        0.6f / 0.9f)
        << "the bar shows how far the load has got";
    EXPECT_EQ(text(kLoading + std::string("/Status")), "Loading the level 67%");

    // A walker gets to the car while the level is still on its way: the chase still starts,
    // but its hand-over four seconds later finds the work done.
    NavMeshMovement::isReached = true;
    e->step();
    EXPECT_TRUE(cutscene().chaseStarted());
    EXPECT_TRUE(cutscene().isInvoking("Play"));
    e->runFor(4.5);
    EXPECT_EQ(scene(), "AnimationScene");
    EXPECT_EQ(handOvers(), 1);
    release();
    e->step();
    EXPECT_EQ(scene(), "level1");
    EXPECT_EQ(handOvers(), 1);
}

TEST_F(AnimationSceneTest, AHandOverBeforeTheFirstFrameLetsTheLevelInWithNoChase) {
    game::LevelSelection::LevelSelect = 2;
    game::MissionSelection::MissionSelect = 1;
    e.load("AnimationScene");
    manager().Play();  // a press in the very first frame comes before the first update
    e->step();
    EXPECT_EQ(scene(), "level2");
    EXPECT_EQ(handOvers(), 1);
}

TEST_F(AnimationSceneTest, ARestartFromALevelPlaysTheCutSceneAgainAndLoadsTheLevelAnew) {
    enter(4, 1);
    press(kSkip);
    ASSERT_EQ(scene(), "level4");
    key(platform::Key::Back);  // past the story board a level from its cut-scene opens with
    press("Canvas/Briefing/Play");
    ASSERT_FALSE(active("Canvas/Briefing"));
    press("Canvas/RiderControls/Pause");
    press("Canvas/Pause/Restart");
    ASSERT_TRUE(e.until([&] { return scene() == "AnimationScene"; }, 5.5));
    EXPECT_FALSE(AnimationManager::isSkipped) << "a new cut-scene clears it";
    e->step();
    EXPECT_EQ(e->time().timeScale(), 1.0f);
    EXPECT_FALSE(cutscene().chaseStarted());
    EXPECT_TRUE(active(chase(4)));
    EXPECT_TRUE(active("Robbers/Chase4/Robber1")) << "the robbers walk again";
    EXPECT_EQ(load(), "level4:held") << "a load of its own";
    ASSERT_TRUE(e.until([&] { return scene() == "level4"; }, 12)) << "still in " << scene();
    EXPECT_TRUE(active("Canvas/Briefing")) << "the level from its start";
}

TEST_F(AnimationSceneTest, EnteredFromAPausedLevelTimeRunsAgain) {
    enter(3, 1);
    press(kSkip);
    key(platform::Key::Back);  // past the story board
    press("Canvas/Briefing/Play");
    press("Canvas/RiderControls/Pause");
    ASSERT_EQ(e->time().timeScale(), 0.0f);
    e->scenes().loadScene(std::string_view("AnimationScene"));
    e->step();
    ASSERT_EQ(scene(), "AnimationScene");
    EXPECT_EQ(e->time().timeScale(), 1.0f) << "set when the scene was created";
    const glm::vec3 at = find("Robbers/Chase3/Robber1")->node().position();
    e->runFor(1);
    EXPECT_GT(glm::distance(find("Robbers/Chase3/Robber1")->node().position(), at), 1.5f)
        << "the robbers walk";
}

TEST_F(AnimationSceneTest, AfterAFourSecondChaseTheLoadingScreenIsSeenForAFrameAtMost) {
    enter(20, 4);
    ASSERT_TRUE(e.until([&] { return cutscene().chaseStarted(); }, 8));
    EXPECT_EQ(load(), "level5:held");
    EXPECT_EQ(find("Canvas/Letterbox/Bottom/Progress")->getComponent<platform::Image>()->fillAmount,
              1.0f)
        << "loaded while the robbers walked";
    EXPECT_LE(framesOfLoadingScreen(5), 1);
    EXPECT_EQ(scene(), "level5");
}

TEST_F(AnimationSceneTest, ALoadSlowerThanTheChaseKeepsTheLoadingScreenUpWithItsProgress) {
    enter(13, 3);
    holdLoad(0.3f);
    ASSERT_TRUE(e.until([&] { return cutscene().chaseStarted(); }, 8));
    e->runFor(4.1);
    ASSERT_EQ(scene(), "AnimationScene");
    EXPECT_TRUE(active(kLoading));
    EXPECT_EQ(text(kLoading + std::string("/Status")), "Loading the level 33%");
    release();
    EXPECT_LE(framesOfLoadingScreen(1), 1) << "in as soon as it is ready";
    EXPECT_EQ(scene(), "level3");
}

TEST_F(AnimationSceneTest, APlaceWithNoChaseShowsNoneButStillLoads) {
    // Only the first chase laid out: place 2 has none.
    game::LevelSelection::LevelSelect = 2;
    game::MissionSelection::MissionSelect = 1;
    e.load("AnimationScene");
    manager().Animations.resize(1);
    e->step();
    for (int k = 1; k <= 5; ++k) {
        EXPECT_FALSE(active(chase(k))) << k;
    }
    EXPECT_EQ(load(), "level2:held");
    press(kSkip);
    EXPECT_EQ(scene(), "level2");
}

TEST_F(AnimationSceneTest, APlaceOutsideOneToFiveShowsNoChaseAndSaysTheLevelIsMissing) {
    struct Case {
        int level, mission, place;
    };
    for (const Case& c : {Case{7, 1, 7}, Case{5, 2, 0}, Case{1, 2, -4}}) {
        SCOPED_TRACE(c.place);
        enter(c.level, c.mission);
        const std::string level = "level" + std::to_string(c.place);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_FALSE(active(chase(k))) << k;
        }
        EXPECT_EQ(load(), level + ":failed") << "the load was asked for";
        EXPECT_TRUE(e.logged("no scene named \"" + level + "\""));
        press(kSkip);
        EXPECT_EQ(scene(), "AnimationScene");
        EXPECT_TRUE(active(kLoading));
        EXPECT_EQ(text(kLoading + std::string("/Status")), "The level could not be loaded");
    }
}

TEST_F(AnimationSceneTest, SwitchSceneLetsAPendingLoadInAndDoesNothingWithoutOne) {
    // Before the first frame there is no load yet.
    game::LevelSelection::LevelSelect = 1;
    game::MissionSelection::MissionSelect = 1;
    e.load("AnimationScene");
    manager().SwitchScene();
    e->step();
    EXPECT_EQ(load(), "level1:held") << "the first frame's load is held back all the same";
    e->runFor(1);
    EXPECT_EQ(scene(), "AnimationScene");

    // A failed load: nothing to let in.
    enter(9, 1);
    manager().SwitchScene();
    manager().SwitchSceneAfterSeconds(0.5f);
    e->runFor(1);
    EXPECT_EQ(scene(), "AnimationScene");
    EXPECT_EQ(load(), "level9:failed");

    // A pending one comes in, with no loading screen, right away or after the delay.
    enter(3, 1);
    manager().SwitchScene();
    e->step();
    EXPECT_EQ(scene(), "level3");
    enter(4, 1);
    manager().SwitchSceneAfterSeconds(1.5f);
    e->runFor(1.4);
    EXPECT_EQ(scene(), "AnimationScene");
    EXPECT_FALSE(active(kLoading));
    EXPECT_TRUE(e.until([&] { return scene() == "level4"; }, 0.2));
    EXPECT_FALSE(AnimationManager::isSkipped) << "not a hand-over";
    enter(5, 1);
    manager().SwitchSceneAfterSeconds(-1);
    EXPECT_TRUE(e.logged("CUTSCENE: SwitchSceneAfterSeconds(-1) waits no time"));
    e->step();
    EXPECT_EQ(scene(), "level5");
}

TEST_F(AnimationSceneTest, TheLoadHandleCanOnlyBeReadFromScripts) {
    enter(1, 1);
    const platform::FieldDesc* f = manager().typeDesc().findField("async");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->codec->toText(f->address(&manager())), "level1:held");
    std::string error;
    struct NoObjects : platform::ValueContext {
        platform::SceneObject* findObject(std::string_view, std::string& e) override {
            e = "none";
            return nullptr;
        }
    } context;
    EXPECT_FALSE(f->codec->fromText(f->address(&manager()), "level2:held", context, error));
    EXPECT_NE(error.find("started by the game"), std::string::npos) << error;
    EXPECT_EQ(load(), "level1:held") << "left alone";
}

TEST_F(AnimationSceneTest, EveryAnimationManagerClearsTheHandOverWhenItIsCreated) {
    AnimationManager::isSkipped = true;
    game::LevelSelection::LevelSelect = 1;
    game::MissionSelection::MissionSelect = 1;
    e.load("AnimationScene");
    EXPECT_FALSE(AnimationManager::isSkipped);
}

// A cut-scene laid out without its chase camera or its SceneManager says so and goes on.
TEST(AnimationSceneBareTest, AMissingChaseCameraOrSceneManagerIsOneLineEach) {
    test::TestEngine e;
    std::string error;
    ASSERT_TRUE(e->scenes().loadFileNow(
        std::filesystem::path(MP_TEST_SCENES) / "menus" / "cutscene_bare.json", error))
        << error;
    NavMeshMovement::isReached = true;
    e->step();
    auto* scene = e->world().findObjectOfType<AnimationScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->chaseStarted());
    EXPECT_TRUE(e.logged("CUTSCENE: no active object named \"CarActionCam\""));
    EXPECT_FALSE(e->world().findPath("Robbers")->activeSelf());
    e->runFor(4.1);
    EXPECT_TRUE(
        e.logged("CUTSCENE: no active object named \"SceneManager\"; the cut-scene "
                 "cannot hand over"));
    NavMeshMovement::isReached = false;
}

}  // namespace
