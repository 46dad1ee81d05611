#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"

namespace platform {
class AudioSource;
class Text;
}  // namespace platform

namespace game {

/// The main menu (build index 1): the coin count, play, the bonus levels, the ad-free game for
/// coins, coins for a rewarded video, the one background-music player that lives on through the
/// later scenes, the outbound links, and the exit question on the Back key. The bonus levels
/// open (the key "bonus_unlock" becomes 1) once the first mission has been won.
class MainMenu : public platform::Component {
public:
    /// Shown when play or a bonus level starts.
    platform::Ref<platform::SceneObject> loadingScreen;
    /// The menu part hidden when play starts.
    platform::Ref<platform::SceneObject> playmode;
    /// The confirm control of the remove-ads panel; enabled only while the coins suffice.
    platform::Ref<platform::SceneObject> removeAdsPanelBtn;
    platform::Ref<platform::SceneObject> exitDialogue;
    /// Shown again when the exit question is answered No.
    std::vector<platform::Ref<platform::SceneObject>> UIobjects;
    /// The exit question is open.
    bool exitActive = false;
    /// Plays the click; the component's own audio player replaces it on start.
    platform::Ref<platform::AudioSource> audioSource;
    platform::AudioClip buttonSound;
    /// The menu's music player, named "BackgroundMusic" in the scene.
    platform::Ref<platform::SceneObject> backGorundMusic;
    int removeAdsPrice = 8000;
    int freeCoinsOnVideo = 250;
    /// The offer to watch a video; hidden after the reward.
    std::vector<platform::Ref<platform::SceneObject>> RewardedVideoObjects;
    /// "Your Coins : " and the count.
    platform::Ref<platform::Text> coinsText;
    /// A tab and the count.
    platform::Ref<platform::Text> coinsTextMain;
    /// The bonus levels' locked-state panel.
    platform::Ref<platform::SceneObject> BonusUnlockStuff;
    /// One button per bonus level, each with a child named "Lock".
    std::vector<platform::Ref<platform::SceneObject>> BonusLevels;

    /// The main menu has been left for play once in this run: each later entry removes one
    /// duplicate music player.
    static bool isBackToMainMenu;

    static void describe(platform::TypeInfo<MainMenu>& t);

    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

    // Bound to the screen's controls.
    void btn_play();
    void begin();
    void PlayBonus(int value);
    void removeAds();
    void RemoveAdsButtonPressed();
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void CoinsAlteration(const std::string& sign);
    void btn_yes();
    void btn_no();
    void ActivateObject(platform::Ref<platform::SceneObject> active);
    void DeactivateObject(platform::Ref<platform::SceneObject> deActive);
    void feedback();
    void rate_us();
    void sendfeedback();
    void more_apps();
    void PrivacyPolicy();
    void open_facebook_page();
    void open_youtube_channel();

private:
    void click();

    platform::Signal<>::Token rewardedToken_ = 0;
};

}  // namespace game
