// The cut-scene as a window run has it: the level loaded for real on the loading thread (which
// follows the clock, not the frames), the loading screen's bar showing how far that load has
// got, the hand-over after the chase seen for a frame at most, and every chase drawn at
// 1920 x 1080 (SDL's offscreen driver on Mesa's software GL). With MP_TEST_SCREENSHOT_DIR set,
// the pictures are kept there to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "menus/AnimationManager.h"
#include "menus/AnimationScene.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTestSupport.h"  // tests/platform/render
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/window/WindowRunner.h"
#include "world/NavMeshMovement.h"

namespace {

using game::AnimationManager;

constexpr const char* kLoading = "Canvas/Loading";

void choose(int level, int mission) {
    game::LevelSelection::LevelSelect = level;
    game::MissionSelection::MissionSelect = mission;
}

struct ChoiceReset {
    ~ChoiceReset() { choose(0, 0); }
};

/// Holds the preparation of one scene on the loading thread until let go (a slow machine).
class LoadGate {
public:
    LoadGate(platform::Engine& e, std::string scene) {
        e.scenes().addPrepareHook(
            [this, scene](platform::PreparedScene& s, std::any&, std::string&) {
                if (s.name == scene) {
                    waiting_ = true;
                    std::unique_lock lock(m_);
                    cv_.wait(lock, [&] { return open_; });
                }
                return true;
            });
    }
    ~LoadGate() { open(); }
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    bool waiting() const { return waiting_; }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
    std::atomic<bool> waiting_{false};
};

std::string status(platform::Engine& e) {
    return e.world()
        .findPath(std::string(kLoading) + "/Status")
        ->getComponent<platform::Text>()
        ->text;
}
float bar(platform::Engine& e) {
    return e.world()
        .findPath(std::string(kLoading) + "/Bar/Fill")
        ->getComponent<platform::Image>()
        ->fillAmount;
}

TEST(AnimationSceneWindow, TheBarFollowsARealBackgroundLoadAndTheHandOverTakesAFrameAtMost) {
    ChoiceReset reset;
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");  // not headless
    choose(2, 1);
    e.load("AnimationScene");
    LoadGate gate(*e, "level2");
    e->step();
    auto* manager = e->world().findObjectOfType<AnimationManager>();
    ASSERT_NE(manager, nullptr);
    platform::AsyncOperation* op = manager->load().get();
    ASSERT_NE(op, nullptr);
    for (int i = 0; i < 400 && !gate.waiting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(gate.waiting()) << "the level is being prepared on its own thread";
    // What the loading thread has got to shows at the end of a frame, on the bar in the next.
    e->step();
    e->step();
    // Part of the way there, and the bar says exactly that.
    EXPECT_GT(op->progress(), 0.1f);
    EXPECT_LT(op->progress(), 0.9f);
    EXPECT_FLOAT_EQ(bar(*e), op->progress() / 0.9f);
    EXPECT_NE(status(*e).find("Loading the level"), std::string::npos) << status(*e);

    // The level gets ready while the robbers walk.
    gate.open();
    for (int i = 0; i < 1000 && op->progress() < 0.9f; ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FLOAT_EQ(op->progress(), 0.9f);
    e->step();
    EXPECT_FALSE(op->isDone()) << "held back";
    EXPECT_EQ(bar(*e), 1.0f);
    EXPECT_EQ(status(*e), "Level ready");
    EXPECT_EQ(e->scenes().currentName(), "AnimationScene");

    auto* scene = e->world().findObjectOfType<game::AnimationScene>();
    for (int i = 0; i < 60 * 8 && !scene->chaseStarted(); ++i) {
        e->step();
    }
    ASSERT_TRUE(scene->chaseStarted());
    int loadingFrames = 0;
    for (int i = 0; i < 60 * 5 && e->scenes().currentName() == "AnimationScene"; ++i) {
        e->step();
        if (e->scenes().currentName() == "AnimationScene" &&
            e->world().findPath(kLoading)->activeInHierarchy()) {
            ++loadingFrames;
        }
    }
    EXPECT_EQ(e->scenes().currentName(), "level2");
    EXPECT_LE(loadingFrames, 1);
}

TEST(AnimationSceneWindow, ALoadStillGoingAtTheHandOverKeepsTheLoadingScreenUntilItIsReady) {
    ChoiceReset reset;
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    choose(4, 1);
    e.load("AnimationScene");
    LoadGate gate(*e, "level4");
    e->step();
    auto* manager = e->world().findObjectOfType<AnimationManager>();
    manager->Play();  // skipped at once
    for (int i = 0; i < 30; ++i) {
        e->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(e->scenes().currentName(), "AnimationScene");
    EXPECT_TRUE(e->world().findPath(kLoading)->activeInHierarchy());
    EXPECT_LT(bar(*e), 1.0f);
    gate.open();
    bool in = false;
    for (int i = 0; i < 1000 && !in; ++i) {
        e->step();
        in = e->scenes().currentName() == "level4";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(in) << "in once prepared";
}

// The same hand-over in a real window: frames follow the clock and are drawn, the load runs
// beside them. The chase is started at once (a robber at the car in the second frame) to keep
// the run short; the level is counted in when its first frame is drawn.
TEST(AnimationSceneWindow, InAWindowTheLoadingScreenIsDrawnForAFrameAtMost) {
    MP_REQUIRE_GL();
    ChoiceReset reset;
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    choose(5, 1);
    e.load("AnimationScene");
    platform::SceneObject& hookObject = e->world().createObject("Hook");
    e->world().keepAcrossScenes(hookObject);
    auto& hook = hookObject.addComponent<test::FrameHook>();
    int loadingDrawn = 0, chaseFrames = 0, levelFrames = 0;
    double chaseStart = 0, handOver = 0;
    platform::Engine* engine = &*e;
    hook.fn = [&](int frame) {
        // Runs before this frame's updates: it sees what the last frame drew.
        const bool cut = engine->scenes().currentName() == "AnimationScene";
        if (frame == 2) {
            game::NavMeshMovement::isReached = true;
            chaseStart = engine->time().unscaledTimeAsDouble();
        }
        if (cut && frame > 2) {
            ++chaseFrames;
            if (engine->world().findPath(kLoading)->activeInHierarchy()) {
                ++loadingDrawn;
            }
        }
        if (!cut && ++levelFrames == 1) {
            handOver = engine->time().unscaledTimeAsDouble();
        }
        if (levelFrames >= 3) {
            engine->quit();
        }
    };
    platform::WindowOptions options;
    options.size = {480, 270};
    options.frames = 6000;  // the hook ends the run
    ASSERT_EQ(platform::runWindow(*e, options), 0);
    EXPECT_EQ(e->scenes().currentName(), "level5");
    EXPECT_LE(loadingDrawn, 1) << "frames drawn with the loading screen";
    EXPECT_NEAR(handOver - chaseStart, 4.0, 0.3) << "the chase's four seconds, by the clock";
    RecordProperty("chase_frames", chaseFrames);
    RecordProperty("loading_frames_drawn", loadingDrawn);
    game::NavMeshMovement::isReached = false;
}

struct Shot {
    int level;   // in mission 1: the chase of that place
    bool chase;  // the chase under way (else the robbers' walk)
    const char* name;
};

bool black(glm::ivec4 c) {
    return c.x < 8 && c.y < 8 && c.z < 8;
}

TEST(AnimationSceneWindow, EveryChaseIsDrawnInTheLetterboxWithItsTitleStoryAndSkip) {
    MP_REQUIRE_GL();
    ChoiceReset reset;
    const Shot shots[] = {
        {1, false, "club_walk"},       {1, true, "club_chase"},       {2, false, "downtown_walk"},
        {2, true, "downtown_chase"},   {3, false, "docks_walk"},      {3, true, "docks_chase"},
        {4, false, "industrial_walk"}, {4, true, "industrial_chase"}, {5, false, "tower_walk"},
        {5, true, "tower_chase"},
    };
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
        choose(s.level, 1);
        e.load("AnimationScene");
        // Game time run before the window opens: the walk half-way, or the chase 1.5 s on.
        e->step(1.0 / 60);
        if (s.chase) {
            game::NavMeshMovement::isReached = true;
        }
        for (int i = 0; i < 100; ++i) {
            e->step(1.0 / 60);
        }
        const std::string chase = "Animations/Chase" + std::to_string(s.level);
        platform::Camera* action =
            e->world().findPath(chase + "/Cameras/CarActionCam")->getComponent<platform::Camera>();
        EXPECT_EQ(action->enabled(), s.chase);
        platform::Bitmap b = e.screenshot(1, {1920, 1080}, std::string("cutscene_") + s.name);
        ASSERT_FALSE(b.empty());
        // The letterbox above and below the picture, and a picture between them.
        EXPECT_EQ(test::countPixels(b, {0, 0}, {1920, 130}, black), 1920 * 130);
        EXPECT_GT(test::countPixels(b, {0, 950}, {300, 1080}, black), 300 * 120);
        EXPECT_LT(test::countPixels(b, {0, 200}, {1920, 880}, black), 1920 * 680 / 2);
        // The city's own air: its sky, and its fog over the far streets.
        const glm::ivec4 air(e->world()
                                 .findPath(chase + "/Sun")
                                 ->getComponent<platform::RenderSettings>()
                                 ->fogColor *
                             255.0f);
        auto inTheAir = [air](glm::ivec4 c) {
            return std::abs(c.x - air.x) < 12 && std::abs(c.y - air.y) < 12 &&
                   std::abs(c.z - air.z) < 12;
        };
        EXPECT_GT(test::countPixels(b, {0, 140}, {1920, 940}, inTheAir), 1920 * 800 / 30);
        // The story along the bottom and the skip control beside it.
        auto light = [](glm::ivec4 c) { return c.x > 200 && c.y > 200 && c.z > 200; };
        EXPECT_GT(test::countPixels(b, {300, 980}, {1600, 1050}, light), 500) << "the story";
        EXPECT_GT(test::countPixels(b, {1640, 960}, {1880, 1040}, light), 300) << "SKIP";
        // The title card while the robbers walk: "LEVEL N" in white over the district's name
        // in gold, gone once the chase is on.
        auto gold = [](glm::ivec4 c) {
            return c.x > 225 && c.y > 185 && c.y < 235 && c.z < 130 && c.x - c.z > 130;
        };
        const int district = test::countPixels(b, {96, 822}, {560, 882}, gold);
        if (s.chase) {
            EXPECT_LT(district, 60) << "the title card has gone";
        } else {
            EXPECT_GT(test::countPixels(b, {90, 700}, {600, 790}, light), 1000)
                << "LEVEL " << s.level;
            EXPECT_GT(district, 600) << "the district's name";
        }
        game::NavMeshMovement::isReached = false;
    }
}

TEST(AnimationSceneWindow, TheLoadingScreenShowsTheLoadsProgressOnItsBar) {
    MP_REQUIRE_GL();
    ChoiceReset reset;
    test::WindowEngine e(std::filesystem::path(MP_SOURCE_DIR) / "content");
    choose(3, 1);
    e.load("AnimationScene");
    LoadGate gate(*e, "level3");
    e->step();
    for (int i = 0; i < 400 && !gate.waiting(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    e->world().findObjectOfType<AnimationManager>()->Play();
    e->step();
    e->step();
    const float shown = bar(*e);
    ASSERT_GT(shown, 0.1f);
    ASSERT_LT(shown, 1.0f);
    platform::Bitmap b = e.screenshot(2, {1920, 1080}, "cutscene_loading");
    ASSERT_FALSE(b.empty());
    auto orange = [](glm::ivec4 c) { return c.x > 200 && c.y > 90 && c.y < 170 && c.z < 80; };
    // The bar: 900 wide, centred, 80 below the middle.
    const int filled = test::countPixels(b, {510, 620}, {1410, 621}, orange);
    EXPECT_NEAR(filled / 900.0, shown, 0.03);
    auto light = [](glm::ivec4 c) { return c.x > 200 && c.y > 200 && c.z > 200; };
    EXPECT_GT(test::countPixels(b, {560, 330}, {1360, 490}, light), 5000) << "GET READY";
}

}  // namespace
