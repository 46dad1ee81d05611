#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"

namespace platform {
class Button;
class Text;
}  // namespace platform

namespace game {

/// The mission selection (build index 3): four missions, the opened ones choosable, the unlock
/// of all levels for coins and coins for a rewarded video. Its choice is process-wide.
class MissionSelection : public platform::Component {
public:
    /// Played on the component's own audio player.
    platform::AudioClip buttonSound;
    /// The loading overlay.
    platform::Ref<platform::SceneObject> loading;
    /// Background, mission list and buttons; hidden while loading.
    platform::Ref<platform::SceneObject> bg;
    platform::Ref<platform::SceneObject> scroll;
    platform::Ref<platform::SceneObject> btns;
    /// One control per mission, in mission order, each with a Button and, as its first child,
    /// its lock.
    std::vector<platform::Ref<platform::SceneObject>> levelsContent;
    /// Opened missions, copied from the store on creation. Unlocking everything raises the copy
    /// as well, so the controls open at once.
    int MissionOpen = 0;
    /// Coins the unlock of all levels costs (set by the layout).
    int unlockLevelsPrice = 0;
    platform::Ref<platform::Text> coinsText;
    /// The control that offers the unlock of all levels.
    platform::Ref<platform::Button> unLockLevelMainBtn;
    /// The unlock panel's confirm control; enabled only while the coins suffice.
    platform::Ref<platform::Button> unLockLevelPanelBtn;
    /// The video offer; hidden after the reward.
    std::vector<platform::Ref<platform::SceneObject>> RewardedVideoObjects;
    int freeCoinsOnVideo = 250;

    /// The chosen mission, from 1.
    static int MissionSelect;

    static void describe(platform::TypeInfo<MissionSelection>& t);

    void awake() override;
    void onEnable() override;
    void update() override;
    void onDisable() override;

    /// `levelName` is the mission control's own name: seven letters and the mission number.
    void ChangeScene(const std::string& levelName);
    void OnBtnBack();
    void OnLoading();
    void UnlockLevels();
    void UnlockLevelsButtonPressed();
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void ActivateObject(platform::Ref<platform::SceneObject> active);
    void DeactivateObject(platform::Ref<platform::SceneObject> deActive);

private:
    void click();
    void openEverything();

    bool unlockOfferHidden_ = false;
    platform::Signal<>::Token rewardedToken_ = 0;
};

}  // namespace game
