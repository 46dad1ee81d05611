/*
 * Runs the mission screen from two sources: the preference store, which holds coins and opened
 * missions and levels, and a local copy of the opened mission count. Creation brings the stored
 * count into range and copies it; update then refreshes the coin text, mission controls and unlock
 * offer every frame, so the operations only change the data. Choosing a mission records it in a
 * static before the level screen loads. Rewards arrive through the ad signal while the component
 * is enabled.
 */
#include "menus/MissionSelection.h"

#include "menus/MenuSupport.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace game {

using namespace menu_support;

// Static, so the choice survives the change of scene; menu_support::levelPosition() reads it too.
// Zero means that no mission has been chosen yet.
int MissionSelection::MissionSelect = 0;

namespace {

constexpr int kMissions = 4;
// Four missions of five levels, the same five that levelPosition() counts with.
constexpr int kLevels = 20;
// Mission controls are named "Mission" and their number.
constexpr std::size_t kMissionNameLetters = 7;

}  // namespace

void MissionSelection::describe(platform::TypeInfo<MissionSelection>& t) {
    t.field("buttonSound", &MissionSelection::buttonSound)
        .field("loading", &MissionSelection::loading)
        .field("bg", &MissionSelection::bg)
        .field("scroll", &MissionSelection::scroll)
        .field("btns", &MissionSelection::btns)
        .field("levelsContent", &MissionSelection::levelsContent)
        .field("MissionOpen", &MissionSelection::MissionOpen)
        .field("unlockLevelsPrice", &MissionSelection::unlockLevelsPrice)
        .field("coinsText", &MissionSelection::coinsText)
        .field("unLockLevelMainBtn", &MissionSelection::unLockLevelMainBtn)
        .field("unLockLevelPanelBtn", &MissionSelection::unLockLevelPanelBtn)
        .field("RewardedVideoObjects", &MissionSelection::RewardedVideoObjects)
        .field("freeCoinsOnVideo", &MissionSelection::freeCoinsOnVideo)
        .staticField("MissionSelect", &MissionSelection::MissionSelect)
        .operation("ChangeScene", &MissionSelection::ChangeScene)
        .operation("OnBtnBack", &MissionSelection::OnBtnBack)
        .operation("OnLoading", &MissionSelection::OnLoading)
        .operation("UnlockLevels", &MissionSelection::UnlockLevels)
        .operation("UnlockLevelsButtonPressed", &MissionSelection::UnlockLevelsButtonPressed)
        .operation("ShowRewardedVideo", &MissionSelection::ShowRewardedVideo)
        .operation("RewardedVideoCompleted", &MissionSelection::RewardedVideoCompleted)
        .operation("ActivateObject", &MissionSelection::ActivateObject)
        .operation("DeactivateObject", &MissionSelection::DeactivateObject);
}

// Brings the stored count into 1 to 4 before copying it: 0 becomes 1, so the first mission is
// open, and 7 becomes 4.
void MissionSelection::awake() {
    if (prefs().getInt("MissionOpen") <= 0) {
        prefs().setInt("MissionOpen", 1);
    }
    if (prefs().getInt("MissionOpen") > kMissions) {
        prefs().setInt("MissionOpen", kMissions);
    }
    MissionOpen = prefs().getInt("MissionOpen");
    submit("MissionSelection_Screen_Opened");
}

// The signal carries no arguments, so a rewarded ad completed while this screen is enabled pays
// out here whichever control started it.
void MissionSelection::onEnable() {
    rewardedToken_ =
        platform::AdService::RewardedAdCompleted.subscribe([this] { RewardedVideoCompleted(); });
}

void MissionSelection::onDisable() {
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void MissionSelection::update() {
    const int coins = prefs().getInt("CashPref");
    setText(coinsText, "Your Coins : " + std::to_string(coins));
    // The click sounds on every platform, but only Android goes back a scene. Unlike OnBtnBack,
    // this path does not raise the loading overlay.
    if (engine().input().getKeyUp(platform::Key::Back)) {
        click();
        if (engine().isAndroid()) {
            engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
        }
    }
    // The smaller of the two counts keeps the index inside the list when the layout has fewer
    // controls than opened missions. With MissionOpen at 2, controls 0 and 1 are opened; the later
    // ones are not touched and keep the state the layout gave them.
    const int open = std::min<int>(MissionOpen, static_cast<int>(levelsContent.size()));
    for (int i = 0; i < open; ++i) {
        const auto& mission = levelsContent[static_cast<std::size_t>(i)];
        enableButton(buttonOf(mission), true);
        // The first child is the lock. The child count is tested first because a control may have
        // no children.
        if (platform::SceneObject* m = mission.get(); m != nullptr && m->childCount() > 0) {
            m->child(0).setActive(false);
        }
    }
    if (prefs().getInt("MissionOpen") >= kMissions && prefs().getInt("LevelOpen") >= kLevels) {
        // Said once per visit rather than every frame: the state does not change back.
        if (!unlockOfferHidden_) {
            platform::Log::info("unlock Level Deactive");
            unlockOfferHidden_ = true;
        }
        // Only the log line is limited to once; hiding the offer repeats each frame while both
        // counts are at their maximum.
        if (platform::Button* offer = unLockLevelMainBtn.get()) {
            offer->object().setActive(false);
        }
    }
    // An exact match is enough: at a price of 1000, 1000 coins enable the control and 999 disable
    // it. Testing every frame lets a video reward or a purchase show at once.
    enableButton(unLockLevelPanelBtn.get(), coins >= unlockLevelsPrice);
}

void MissionSelection::ChangeScene(const std::string& levelName) {
    // A control whose name does not end in its number is told about before the screen gives
    // way to the loading overlay, so the player is not left behind it.
    std::optional<int> mission =
        numberAfter(levelName, kMissionNameLetters, "MissionSelection.ChangeScene");
    if (!mission) {
        return;
    }
    click();
    OnLoading();
    // Set before the load is requested, so the choice is in place when the level screen starts.
    MissionSelect = *mission;
    platform::Log::info("Mission" + std::to_string(MissionSelect));
    // A one-digit mission makes a name of 37 characters, within the limit of 40. A refused name
    // throws, and the scene load below would then not be reached.
    submit("MissionSelection_MissionNo_" + std::to_string(MissionSelect) + "_Selected");
    engine().scenes().loadScene(std::string_view("LevelSelection"));
}

void MissionSelection::OnBtnBack() {
    click();
    OnLoading();
    engine().scenes().loadScene(engine().scenes().currentBuildIndex() - 1);
}

// Nothing in this class brings the hidden parts back, so ChangeScene and OnBtnBack both follow
// this call with a scene load.
void MissionSelection::OnLoading() {
    show(loading, true);
    show(bg, false);
    show(scroll, false);
    show(btns, false);
}

// Writes the store and the local copy together. The next update opens the mission controls from
// the copy and hides the unlock offer from the stored values.
void MissionSelection::openEverything() {
    prefs().setInt("MissionOpen", kMissions);
    prefs().setInt("LevelOpen", kLevels);
    MissionOpen = kMissions;
}

// The coin route: the price comes off the stored balance, so 1500 coins at a price of 1000 leave
// 500.
void MissionSelection::UnlockLevels() {
    openEverything();
    prefs().setInt("CashPref", prefs().getInt("CashPref") - unlockLevelsPrice);
}

// Opens the same content as UnlockLevels but leaves the coin balance alone and reports the unlock
// to analytics.
void MissionSelection::UnlockLevelsButtonPressed() {
    platform::Log::info("UnlockLevelsPressed");
    openEverything();
    // Reported under a name the service accepts: "MissionSelection_UnlockAllLevels_Purchased"
    // is two characters over its limit of 40.
    submit("MissionSelection_UnlockAll_Purchased");
}

// Only asks for the ad. The coins are added in RewardedVideoCompleted, once the completion signal
// arrives.
void MissionSelection::ShowRewardedVideo() {
    if (platform::AdService* service = ads()) {
        service->ShowRewardedAd(4);
    }
}

// With the default of 250, a balance of 100 becomes 350. The coin text follows on the next update,
// which reads the store again.
void MissionSelection::RewardedVideoCompleted() {
    prefs().setInt("CashPref", prefs().getInt("CashPref") + freeCoinsOnVideo);
    for (const auto& o : RewardedVideoObjects) {
        show(o, false);
    }
}

void MissionSelection::ActivateObject(platform::Ref<platform::SceneObject> active) {
    show(active, true);
}

void MissionSelection::DeactivateObject(platform::Ref<platform::SceneObject> deActive) {
    show(deActive, false);
}

void MissionSelection::click() {
    // The qualified name is needed: inside the class, plain `click` finds this member function and
    // hides the helper.
    menu_support::click(getComponent<platform::AudioSource>(), buttonSound);
}

}  // namespace game
