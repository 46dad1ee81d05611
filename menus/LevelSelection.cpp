/*
 * Decides on every frame which of the chosen mission's five level controls can be pressed, and
 * turns a press into a global level number before "AnimationScene" is loaded. start() brings the
 * stored "LevelOpen" into range and copies it to levelOpen; update() looks just at that copy, so
 * code that changes the stored value has to refresh the copy too. The choice leaves this screen
 * through the static LevelSelect.
 */
#include "menus/LevelSelection.h"

#include "level/GameSetup.h"
#include "menus/MenuSupport.h"
#include "menus/MissionSelection.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"

namespace game {

using namespace menu_support;

int LevelSelection::LevelSelect = 0;

namespace {

// The stored LevelOpen is kept within 1 and this on every start.
constexpr int kHighestLevelOpen = 25;
// Level controls are named "Level" and their number.
constexpr std::size_t kLevelNameLetters = 5;

}  // namespace

void LevelSelection::describe(platform::TypeInfo<LevelSelection>& t) {
    t.field("loading", &LevelSelection::loading)
        .field("buttonSound", &LevelSelection::buttonSound)
        .field("levelOpen", &LevelSelection::levelOpen)
        .field("levelsContent", &LevelSelection::levelsContent)
        .field("watchVideoPanel", &LevelSelection::watchVideoPanel)
        .staticField("LevelSelect", &LevelSelection::LevelSelect)
        .operation("OnBtnLevel", &LevelSelection::OnBtnLevel)
        .operation("OnBtnBack", &LevelSelection::OnBtnBack)
        .operation("OnLoading", &LevelSelection::OnLoading)
        .operation("SceneChange", &LevelSelection::SceneChange)
        .operation("ShowRewardedVideo", &LevelSelection::ShowRewardedVideo)
        .operation("RewardedVideoCompleted", &LevelSelection::RewardedVideoCompleted);
}

// The signal is static and the handler captures `this`, so the token is kept for onDisable() to
// remove the handler; otherwise a later reward would call into a screen that is gone.
void LevelSelection::onEnable() {
    rewardedToken_ =
        platform::AdService::RewardedAdCompleted.subscribe([this] { RewardedVideoCompleted(); });
}

void LevelSelection::onDisable() {
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void LevelSelection::start() {
    platform::Log::info("Open LevelOpen Level: " + std::to_string(prefs().getInt("LevelOpen")));
    // A stored 0 becomes 1, so level 1 can be chosen; 30 becomes 25 and 12 stays as it is.
    if (prefs().getInt("LevelOpen") <= 0) {
        prefs().setInt("LevelOpen", 1);
    }
    if (prefs().getInt("LevelOpen") > kHighestLevelOpen - 1) {
        prefs().setInt("LevelOpen", kHighestLevelOpen);
    }
    levelOpen = prefs().getInt("LevelOpen");
    submit("LevelSelection_Screen_Opened");
}

void LevelSelection::update() {
    // Turns the global number into a count within the mission: levelOpen 8 in mission 2 gives 8 -
    // 10 + 5 = 3, so controls 1 to 3 open. A mission not reached yet gives zero or less and stays
    // locked.
    const int openInMission = levelOpen - 5 * MissionSelection::MissionSelect + 5;
    for (std::size_t j = 0; j < levelsContent.size() && j < 5; ++j) {
        const bool open = static_cast<int>(j) + 1 <= openInMission;
        enableButton(buttonOf(levelsContent[j]), open);
        if (platform::SceneObject* control = levelsContent[j].get();
            control != nullptr && control->childCount() > 0) {
            control->child(0).setActive(!open);
        }
    }
    if (engine().input().getKeyUp(platform::Key::Back)) {
        click();
        if (engine().isAndroid()) {
            engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
        }
    }
}

void LevelSelection::OnBtnLevel(const std::string& levelName) {
    std::optional<int> level =
        numberAfter(levelName, kLevelNameLetters, "LevelSelection.OnBtnLevel");
    // A name that yields no number leaves the earlier choice and the screen as they were.
    if (!level) {
        return;
    }
    click();
    OnLoading();
    // "Level3" in mission 2 gives 3 + 10 - 5 = 8.
    LevelSelect = *level + 5 * MissionSelection::MissionSelect - 5;
    platform::Log::info("Level Slected" + std::to_string(LevelSelect));
    submit("LevelSelection_LevelNo_" + std::to_string(LevelSelect) + "_Selected");
    GameSetup::Nos_once = false;
    engine().scenes().loadScene(std::string_view("AnimationScene"));
}

void LevelSelection::OnBtnBack() {
    OnLoading();
    click();
    engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
}

void LevelSelection::OnLoading() {
    show(loading, true);
}

void LevelSelection::SceneChange(int SceneNo) {
    click();
    engine().scenes().loadScene(SceneNo);
}

void LevelSelection::ShowRewardedVideo() {
    if (platform::AdService* service = ads()) {
        service->ShowRewardedAd(4);
    }
}

void LevelSelection::RewardedVideoCompleted() {
    prefs().setInt("LevelOpen", prefs().getInt("LevelOpen") + 1);
    // Without this second read update() would keep the next level locked until the screen is
    // opened again.
    levelOpen = prefs().getInt("LevelOpen");
    show(watchVideoPanel, false);
}

void LevelSelection::click() {
    // Needs the qualifier: inside the class a plain click(...) finds this member first.
    menu_support::click(getComponent<platform::AudioSource>(), buttonSound);
}

}  // namespace game
