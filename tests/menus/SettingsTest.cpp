// The settings screen of the main menu: each change is stored under our own keys, shows at
// once (interface size, palette, volumes), reaches the level, and survives a restart.
#include <functional>
#include <memory>

#include "app/GameTypes.h"
#include "level/HealthManager.h"
#include "menus/GameSettings.h"
#include "menus/MenuFixture.h"
#include "menus/ScaledUi.h"
#include "platform/Platform.h"
#include "platform/render/QualitySettings.h"
#include "platform/ui/Image.h"

using game::GameSettings;
using game::ScaledUi;
using test::MenuFixture;

namespace {

// Pages are reached and judged by their object paths in the loaded menu scene. A test opens the
// settings, presses buttons by path and then reads the stored preference as well as the objects on
// screen, so a change has to arrive in both places.
class SettingsTest : public MenuFixture {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it, so the test's later
    // lines still run and may fail after it.
    void openSettings() {
        go("1");
        press("Canvas/SettingsButton");
        ASSERT_TRUE(active("Canvas/Settings"));
    }
    // The result is used without a null check, so the path must name an object with a
    // RectPlacement. The size is returned by value, so one taken before a press can be compared
    // with one taken after it.
    glm::vec2 size(const std::string& path) {
        return find(path)->getComponent<platform::RectPlacement>()->size;
    }
    // The alpha comes along with the colour. Callers that compare only the hue wrap both sides in
    // glm::vec3 to drop it.
    glm::vec4 colour(const std::string& path) {
        return find(path)->getComponent<platform::Image>()->color;
    }
    // It ends in a slash and is a plain character pointer, so callers turn it into a std::string
    // before adding the rest of a path.
    static constexpr const char* kPanel = "Canvas/Settings/Panel/";
};

TEST_F(SettingsTest, InterfaceSizeStepsWithinItsRangeAndShowsAtOnce) {
    openSettings();
    // Taken at 100 %, before any press, as the base of both later ratios: 1.25 times after one
    // step up and 0.75 times at the bottom.
    const glm::vec2 play = size("Canvas/Main/Play");
    EXPECT_EQ(text(std::string(kPanel) + "Size/Value"), "100 %");
    press(std::string(kPanel) + "Size/More");
    EXPECT_EQ(pref(GameSettings::kUiScaleKey), 125);
    EXPECT_EQ(text(std::string(kPanel) + "Size/Value"), "125 %");
    EXPECT_FLOAT_EQ(size("Canvas/Main/Play").x, play.x * 1.25f) << "the menu grows at once";
    // A step is 25, so the first of these presses goes from 125 to 150 and the second has to be
    // held there.
    press(std::string(kPanel) + "Size/More");
    press(std::string(kPanel) + "Size/More");
    EXPECT_EQ(pref(GameSettings::kUiScaleKey), 150) << "150 % at most";
    // Three presses bring 150 down to 75 (125, 100, 75); the other two have to leave it at the
    // lower limit.
    for (int i = 0; i < 5; ++i) {
        press(std::string(kPanel) + "Size/Less");
    }
    EXPECT_EQ(pref(GameSettings::kUiScaleKey), 75) << "75 % at least";
    EXPECT_FLOAT_EQ(size("Canvas/Main/Play").x, play.x * 0.75f);
    // Checked as a fixed width while the scale stands at 75 %. A panel that followed the scale
    // would read 975 here, and its buttons would shift under the player while he presses them.
    EXPECT_FLOAT_EQ(size("Canvas/Settings/Panel").x, 1300) << "the panel itself keeps its size";
}

TEST_F(SettingsTest, GraphicsQualityStepsThroughItsChoicesAndWrapsRound) {
    openSettings();
    const std::string value = std::string(kPanel) + "Quality/Value";
    EXPECT_EQ(text(value), "Medium") << "a fresh install draws at the default preset";
    const char* const up[] = {"High", "Ultra", "Auto", "Low", "Medium"};
    // Paired with the names above by index. From Medium (2) the steps go to 3 and 4, then wrap to
    // 0 for Auto, so five presses pass through each choice and end where they began.
    const int stored[] = {3, 4, 0, 1, 2};
    for (int i = 0; i < 5; ++i) {
        press(std::string(kPanel) + "Quality/More");
        EXPECT_EQ(text(value), up[i]);
        EXPECT_EQ(pref(platform::QualitySettings::kKey), stored[i]);
    }
    // The loop ended on Medium, so one step back has to give Low.
    press(std::string(kPanel) + "Quality/Less");
    EXPECT_EQ(text(value), "Low");
}

TEST_F(SettingsTest, TheColourBlindPaletteRecoloursLocksHealthBarsAndMarkers) {
    openSettings();
    // The expected colours come from the palette itself, so this test keeps holding if the shades
    // are changed.
    const glm::vec4 standardLock = GameSettings::palette(false).lock;
    EXPECT_EQ(glm::vec3(colour(std::string(kPanel) + "Swatches/Lock")), glm::vec3(standardLock));
    press(std::string(kPanel) + "Colours/ColorBlind");
    EXPECT_EQ(pref(GameSettings::kColorBlindKey), 1);
    const game::Palette& safe = GameSettings::palette(true);
    EXPECT_EQ(glm::vec3(colour(std::string(kPanel) + "Swatches/Lock")), glm::vec3(safe.lock));
    // Unlike the lock colours, this one is compared exactly and with its alpha, against the
    // literal orange that marks a chosen option.
    EXPECT_EQ(colour(std::string(kPanel) + "Colours/ColorBlind"), glm::vec4(0.96f, 0.52f, 0.10f, 1))
        << "the chosen option is lit";
    press(std::string(kPanel) + "Done");
    press("Canvas/Main/Offers/BonusBtn");
    EXPECT_EQ(glm::vec3(colour("Canvas/Bonus/Panel/Bonus1/Play/Lock/LockIcon")),
              glm::vec3(safe.lock))
        << "a lock shown later takes the colour too";

    // The level's bars follow: the settings object lives on into the level.
    go("level1");
    // One frame runs after the load before the bars are read.
    e->step();
    for (auto* h : e->world().findObjectsOfType<game::HealthManager>()) {
        // Any behaviour other than player is expected to wear the enemy colour.
        const glm::vec4 want = h->behaviour == game::HealthManager::BehaviourAction::player
                                   ? safe.playerHealth
                                   : safe.enemyHealth;
        EXPECT_EQ(glm::vec3(h->healthProgress->color), glm::vec3(want)) << h->object().path();
    }
}

TEST_F(SettingsTest, VolumesScaleMusicAndSoundsAtOnce) {
    openSettings();
    auto* music = find("BackgroundMusic")->getComponent<platform::AudioSource>();
    // The volume heard is the scene's own value times the setting: 0.6 * 0.8 = 0.48 at first, and
    // 0.42 after one step down to 70 %.
    const float base = 0.6f;  // as the scene sets it
    EXPECT_FLOAT_EQ(music->volume, base * 0.8f) << "music starts at 80 %";
    press(std::string(kPanel) + "Music/Less");
    EXPECT_EQ(pref(GameSettings::kMusicVolumeKey), 70);
    EXPECT_FLOAT_EQ(music->volume, base * 0.7f);
    EXPECT_EQ(text(std::string(kPanel) + "Music/Value"), "70 %");
    // Sounds start at 100 % and a step is 10, so ten presses reach 0 and the last two check that
    // it goes no lower.
    for (int i = 0; i < 12; ++i) {
        press(std::string(kPanel) + "Sound/Less");
    }
    EXPECT_EQ(pref(GameSettings::kSoundVolumeKey), 0);
    EXPECT_FLOAT_EQ(find("Menu")->getComponent<platform::AudioSource>()->volume, 0)
        << "the clicks are sounds";
    EXPECT_FLOAT_EQ(
        find(std::string(kPanel) + "Sound/Bar/Fill")->getComponent<platform::Image>()->fillAmount,
        0);
}

// Two runs of the game, one after the other, on one data folder.
TEST(SettingsRestart, TheChoicesSurviveARestart) {
    // Declared outside the runs so that both engines open the same folder and it outlives them
    // both.
    test::TempDir data;
    // The engine is local to this lambda, so the first is gone before the second is built, as in a
    // real restart. The ASSERT needs a function that returns void; if the scene fails to load, the
    // body is not run.
    auto run = [&](const std::function<void(platform::Engine&)>& body) {
        platform::registerPlatformTypes();
        game::registerGameTypes();
        platform::EngineOptions options;
        options.contentDir = std::filesystem::path(MP_SOURCE_DIR) / "content";
        options.dataDir = data.path();
        options.headless = true;
        platform::Engine engine(options);
        // The modules go in before the scene is loaded and before any press, which asks the engine
        // for its UiModule.
        platform::installPlatformModules(engine);
        std::string error;
        ASSERT_TRUE(engine.scenes().loadNow("main", error)) << error;
        engine.step();
        body(engine);
    };
    // Two frames follow each press, so the next press or check meets a screen that has had time to
    // react.
    auto press = [](platform::Engine& engine, const std::string& path) {
        std::string error;
        ASSERT_TRUE(engine.module<platform::UiModule>()->press(path, error)) << error;
        engine.step();
        engine.step();
    };
    const std::string panel = "Canvas/Settings/Panel/";
    // Each press moves a setting off its default: size 100 to 125, music 80 to 70, sounds 100 to
    // 90, quality Medium to High. A value lost in the restart would therefore show as the default.
    run([&](platform::Engine& engine) {
        press(engine, "Canvas/SettingsButton");
        press(engine, panel + "Size/More");
        press(engine, panel + "Controls/OneHand");
        press(engine, panel + "Colours/ColorBlind");
        press(engine, panel + "Music/Less");
        press(engine, panel + "Sound/Less");
        press(engine, panel + "Quality/More");
    });
    // This run presses only the button that opens the settings, so what the labels and options
    // show can come only from what was kept.
    run([&](platform::Engine& engine) {
        EXPECT_EQ(GameSettings::uiScalePercent(), 125);
        EXPECT_EQ(GameSettings::controlLayout(), game::ControlLayout::OneHand);
        EXPECT_TRUE(GameSettings::colorBlindPalette());
        EXPECT_EQ(GameSettings::musicVolume(), 70);
        EXPECT_EQ(GameSettings::soundVolume(), 90);
        auto* main = engine.world().findPath("Canvas/Main")->getComponent<ScaledUi>();
        ASSERT_NE(main, nullptr);
        EXPECT_FLOAT_EQ(main->appliedScale(), 1.25f);
        press(engine, "Canvas/SettingsButton");
        auto* value = engine.world().findPath(panel + "Size/Value");
        EXPECT_EQ(value->getComponent<platform::Text>()->text, "125 %");
        auto* oneHand = engine.world().findPath(panel + "Controls/OneHand");
        EXPECT_EQ(oneHand->getComponent<platform::Image>()->color,
                  glm::vec4(0.96f, 0.52f, 0.10f, 1));
        // The two numberings differ: High is stored as 3 in the list that begins with Auto, while
        // preset() answers 2 for it.
        EXPECT_EQ(platform::QualitySettings::preset(engine.prefs()), 2);
        auto* quality = engine.world().findPath(panel + "Quality/Value");
        EXPECT_EQ(quality->getComponent<platform::Text>()->text, "High");
    });
}

}  // namespace
