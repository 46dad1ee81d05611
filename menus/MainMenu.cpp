/*
 * Runs the main menu from values in the preference store: update() reads the coins and the bonus
 * flag anew on each frame, so the methods that earn or spend coins just write "CashPref" and the
 * texts and buttons follow. The controls call the methods registered in describe(). Play and the
 * bonus levels leave through a scene load, and the choice of a bonus level travels in the static
 * fields of LevelSelection and MissionSelection. exitActive keeps the exit question from being
 * opened twice.
 */
#include "menus/MainMenu.h"

#include "menus/LevelSelection.h"
#include "menus/LinkSettings.h"
#include "menus/MenuSupport.h"
#include "menus/MissionSelection.h"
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

// Static, so it survives the scene change that destroys the menu; btn_play() sets it and nothing
// here clears it.
bool MainMenu::isBackToMainMenu = false;

namespace {

// The global level whose win opens the bonus levels: the last of the first mission.
constexpr int kBonusOpensAfter = 5;

}  // namespace

void MainMenu::describe(platform::TypeInfo<MainMenu>& t) {
    t.field("loadingScreen", &MainMenu::loadingScreen)
        .field("playmode", &MainMenu::playmode)
        .field("removeAdsPanelBtn", &MainMenu::removeAdsPanelBtn)
        .field("exitDialogue", &MainMenu::exitDialogue)
        .field("UIobjects", &MainMenu::UIobjects)
        .field("exitActive", &MainMenu::exitActive)
        .field("audioSource", &MainMenu::audioSource)
        .field("buttonSound", &MainMenu::buttonSound)
        .field("backGorundMusic", &MainMenu::backGorundMusic)
        .field("removeAdsPrice", &MainMenu::removeAdsPrice)
        .field("freeCoinsOnVideo", &MainMenu::freeCoinsOnVideo)
        .field("RewardedVideoObjects", &MainMenu::RewardedVideoObjects)
        .field("coinsText", &MainMenu::coinsText)
        .field("coinsTextMain", &MainMenu::coinsTextMain)
        .field("BonusUnlockStuff", &MainMenu::BonusUnlockStuff)
        .field("BonusLevels", &MainMenu::BonusLevels)
        .staticField("isBackToMainMenu", &MainMenu::isBackToMainMenu)
        .operation("btn_play", &MainMenu::btn_play)
        .operation("begin", &MainMenu::begin)
        .operation("PlayBonus", &MainMenu::PlayBonus)
        .operation("removeAds", &MainMenu::removeAds)
        .operation("RemoveAdsButtonPressed", &MainMenu::RemoveAdsButtonPressed)
        .operation("ShowRewardedVideo", &MainMenu::ShowRewardedVideo)
        .operation("RewardedVideoCompleted", &MainMenu::RewardedVideoCompleted)
        .operation("CoinsAlteration", &MainMenu::CoinsAlteration)
        .operation("btn_yes", &MainMenu::btn_yes)
        .operation("btn_no", &MainMenu::btn_no)
        .operation("ActivateObject", &MainMenu::ActivateObject)
        .operation("DeactivateObject", &MainMenu::DeactivateObject)
        .operation("feedback", &MainMenu::feedback)
        .operation("rate_us", &MainMenu::rate_us)
        .operation("sendfeedback", &MainMenu::sendfeedback)
        .operation("more_apps", &MainMenu::more_apps)
        .operation("PrivacyPolicy", &MainMenu::PrivacyPolicy)
        .operation("open_facebook_page", &MainMenu::open_facebook_page)
        .operation("open_youtube_channel", &MainMenu::open_youtube_channel);
}

void MainMenu::onEnable() {
    // The token is needed in onDisable(): the handler captures `this` and the signal is static, so
    // a handler left behind would outlive the menu. The level selection listens to the same
    // signal, and unsubscribing also keeps a reward earned there from paying coins here.
    rewardedToken_ =
        platform::AdService::RewardedAdCompleted.subscribe([this] { RewardedVideoCompleted(); });
}

void MainMenu::onDisable() {
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void MainMenu::start() {
    submit("MainMenu_Screen_Opened");
    if (platform::AdService* service = ads()) {
        service->ShowBannerAd(1);
    }
    if (platform::SceneObject* music = backGorundMusic.get()) {
        engine().world().keepAcrossScenes(*music);
    }
    // On the first visit the scene's player is the only one and must stay, hence the flag.
    if (isBackToMainMenu) {
        if (platform::SceneObject* duplicate = engine().world().find("BackgroundMusic")) {
            engine().world().destroy(*duplicate);
        }
    }
    exitActive = false;
    // The bonus levels open for good once the first mission is won. Only a key never written
    // is set, so any other stored value keeps its meaning.
    if (!prefs().hasKey("bonus_unlock") && prefs().getInt("LevelOpen") > kBonusOpensAfter) {
        prefs().setInt("bonus_unlock", 1);
    }
    // A source assigned in the scene stays in use when the component has none of its own.
    if (auto* own = getComponent<platform::AudioSource>()) {
        audioSource = own;
    }
}

void MainMenu::update() {
    const int coins = prefs().getInt("CashPref");
    setText(coinsText, "Your Coins : " + std::to_string(coins));
    setText(coinsTextMain, "\t" + std::to_string(coins));
    // This is the only check of the price; removeAds() relies on it.
    enableButton(buttonOf(removeAdsPanelBtn), coins >= removeAdsPrice);
    // While the question is open, further presses of Back are ignored, so the dialogue, the ad and
    // the event come once per opening.
    if (engine().input().getKeyDown(platform::Key::Back) && !exitActive) {
        show(exitDialogue, true);
        exitActive = true;
        if (platform::AdService* service = ads()) {
            service->ShowInterstitialAd(0);
        }
        submit("MainMenu_Exit_DLG_Opened");
    }
    // Repeated on each frame, so a flag written while the menu is open takes effect without a
    // reload.
    if (prefs().getInt("bonus_unlock") == 1) {
        show(BonusUnlockStuff, false);
        for (const auto& bonus : BonusLevels) {
            enableButton(buttonOf(bonus), true);
            if (platform::SceneObject* b = bonus.get()) {
                // A bonus control without a "Lock" child is still enabled.
                if (platform::SceneObject* lock = b->find("Lock")) {
                    lock->setActive(false);
                }
            }
        }
    }
}

// Loads by position: the scene after this one in the build order. The flag is set before leaving,
// so the next start() knows that a music player is already alive.
void MainMenu::btn_play() {
    isBackToMainMenu = true;
    show(loadingScreen, true);
    show(playmode, false);
    engine().scenes().loadScene(engine().scenes().currentBuildIndex() + 1);
    if (platform::AdService* service = ads()) {
        service->ShowInterstitialAd(5);
    }
}

void MainMenu::begin() {
    click();
    engine().scenes().loadScene(std::string_view("levelSelection"));
}

// `value` serves both as the global level and as the scene's number: 7 sets LevelSelect to 7 and
// loads "Level7". Mission 1 is chosen with it because its offset, 5 * 1 - 5, is zero.
void MainMenu::PlayBonus(int value) {
    LevelSelection::LevelSelect = value;
    MissionSelection::MissionSelect = 1;
    engine().scenes().loadScene(std::string_view("Level" + std::to_string(value)));
    show(loadingScreen, true);
}

// Takes the price without looking at the balance, so it must be reached only through the button
// that update() enables: 9000 coins leave 1000.
void MainMenu::removeAds() {
    prefs().setInt("CashPref", prefs().getInt("CashPref") - removeAdsPrice);
}

// Records the purchase but takes no coins; that is the work of removeAds().
void MainMenu::RemoveAdsButtonPressed() {
    prefs().setInt("RemoveAds", 1);
    submit("MainMenu_RemoveAds_Purchased");
}

void MainMenu::ShowRewardedVideo() {
    // The offer asks for the same placement as the other screens' watch-video buttons.
    if (platform::AdService* service = ads()) {
        service->ShowRewardedAd(4);
    }
}

// Adds to the stored count, so 100 coins become 350 with the default reward; update() then shows
// the new total.
void MainMenu::RewardedVideoCompleted() {
    prefs().setInt("CashPref", prefs().getInt("CashPref") + freeCoinsOnVideo);
    for (const auto& o : RewardedVideoObjects) {
        show(o, false);
    }
}

// Accepts "+" and "-" for steps of 1000; with other text the count stays, though a negative one is
// still raised to 0.
void MainMenu::CoinsAlteration(const std::string& sign) {
    int coins = prefs().getInt("CashPref");
    if (sign == "+") {
        coins += 1000;
    } else if (sign == "-") {
        coins -= 1000;
    }
    // Stops at zero: 600 coins and "-" give 0, not -400.
    prefs().setInt("CashPref", coins < 0 ? 0 : coins);
}

void MainMenu::btn_yes() {
    click();
    engine().quit();
}

void MainMenu::btn_no() {
    click();
    // Without this reset, update() would ignore the Back key from now on.
    exitActive = false;
    show(exitDialogue, false);
    for (const auto& o : UIobjects) {
        show(o, true);
    }
}

void MainMenu::ActivateObject(platform::Ref<platform::SceneObject> active) {
    click();
    show(active, true);
}

void MainMenu::DeactivateObject(platform::Ref<platform::SceneObject> deActive) {
    click();
    show(deActive, false);
}

void MainMenu::feedback() {
    click();
    LinkSettings::current().open(LinkSettings::kGameStorePage);
}

void MainMenu::rate_us() {
    click();
    LinkSettings::current().open(LinkSettings::kGameStorePage);
}

// Leads to the same page as rate_us(), but plays no click.
void MainMenu::sendfeedback() {
    LinkSettings::current().open(LinkSettings::kGameStorePage);
}

void MainMenu::more_apps() {
    LinkSettings::current().open(LinkSettings::kDeveloperStorePage);
}

void MainMenu::PrivacyPolicy() {
    LinkSettings::current().open(LinkSettings::kPrivacyPolicy);
}

void MainMenu::open_facebook_page() {
    LinkSettings::current().open(LinkSettings::kSocialPage);
}

void MainMenu::open_youtube_channel() {
    LinkSettings::current().open(LinkSettings::kVideoChannel);
}

void MainMenu::click() {
    // The qualifier is needed, since a plain click(...) here would find the member and not the
    // helper.
    menu_support::click(audioSource.get(), buttonSound);
}

}  // namespace game
