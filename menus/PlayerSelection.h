#pragma once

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

/// The rider carousel, the scene after the main menu. One rider model is shown at a time; rider 1
/// is free, the others are bought once with coins (the key "Player" + number + "Buy" holds 1),
/// a rewarded video pays coins, and the choice stays in `SelectCount` for the level scene (the
/// rider's skin) and the minimap camera (the rider it follows).
///
/// Purchases are guarded only by the buy control's interactable flag, which every frame sets
/// from the coins; BuyButton itself deducts without a check.
class PlayerSelection : public platform::Component {
public:
    /// The rider shown and chosen, as an index from 0; 0 on every entry.
    static int SelectCount;

    /// Highest rider index: the number of `Players` - 1.
    int maxSelectCount = 0;
    platform::Ref<platform::SceneObject> leftBtn;
    platform::Ref<platform::SceneObject> rightBtn;
    /// Plays the click; the component's own audio player replaces it on start when there is one.
    platform::Ref<platform::AudioSource> audioSource;
    platform::AudioClip buttonSound;
    /// One rider model per rider index.
    std::vector<platform::Ref<platform::SceneObject>> Players;
    platform::Ref<platform::SceneObject> BuyBtn;
    platform::Ref<platform::SceneObject> SelectBtn;
    /// The offer of coins for a rewarded video.
    platform::Ref<platform::SceneObject> EarnCoinPanel;
    /// Coin price per rider index, set by the layout; element 0 is never read (rider 1 is free).
    std::vector<int> prices;
    /// "Free", "Bought" or the price.
    platform::Ref<platform::Text> buyText;
    /// The coin balance.
    platform::Ref<platform::Text> coins;
    /// Coins credited for a completed rewarded video.
    int freeCoinsOnVideo = 250;

    // Looks of the buy state, all optional: the coin beside a price, and the badges of a rider
    // still to buy and of one the player owns. They follow the buy text's state.
    platform::Ref<platform::SceneObject> priceCoin;
    platform::Ref<platform::SceneObject> lockedBadge;
    platform::Ref<platform::SceneObject> ownedBadge;

    static void describe(platform::TypeInfo<PlayerSelection>& t);

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    // Button operations.
    /// "left" or "right" moves the carousel by one; the next frame clamps it.
    void SelectionBtn(std::string direction);
    /// Loads build index `levelno` + 1 and reports the chosen rider.
    void ChangeScene(int levelno);
    void BuyButton();
    void EarnCoins();
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void ActivateObject(platform::SceneObject* active);
    void DeactivateObject(platform::SceneObject* deActive);

private:
    enum class BuyLook { Free, Bought, Price };

    void click();
    void showBuyLook(BuyLook look);
    void showShownRider(bool visible);

    platform::Signal<>::Token rewardedToken_ = 0;
    int warnedNoPriceFor_ = -1;  // the rider whose missing price was reported last
};

}  // namespace game
