/*
 * Runs the rider carousel as a per-frame redraw from two pieces of state: the static SelectCount
 * and the saved preferences holding the coins and the bought flags. The button operations mostly
 * just change that state; update() then clamps the index, sets the arrows and the buy and select
 * controls, and shows the matching model. Coins for a rewarded video arrive through a signal that
 * is listened to only while the component is enabled. While the earn-coins panel is open, update()
 * leaves the models alone, so EarnCoins() and RewardedVideoCompleted() switch the shown rider
 * themselves.
 */
#include "menus/PlayerSelection.h"

#include <memory>
#include <string>

#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"

namespace game {

int PlayerSelection::SelectCount = 0;

namespace {

platform::Prefs& prefs() {
    return platform::engine().prefs();
}

// Takes the rider's number counted from 1, not the index: index 1 is rider 2, stored under
// "Player2Buy".
std::string boughtKey(int riderNumber) {
    return "Player" + std::to_string(riderNumber) + "Buy";
}

void setInteractable(const platform::Ref<platform::SceneObject>& object, bool on) {
    if (object) {
        if (auto* button = object->getComponent<platform::Button>()) {
            button->interactable = on;
        }
    }
}

void show(const platform::Ref<platform::SceneObject>& object, bool visible) {
    if (object) {
        object->setActive(visible);
    }
}

}  // namespace

void PlayerSelection::describe(platform::TypeInfo<PlayerSelection>& t) {
    t.staticField("SelectCount", &PlayerSelection::SelectCount)
        .field("maxSelectCount", &PlayerSelection::maxSelectCount)
        .field("leftBtn", &PlayerSelection::leftBtn)
        .field("rightBtn", &PlayerSelection::rightBtn)
        .field("audioSource", &PlayerSelection::audioSource)
        .field("buttonSound", &PlayerSelection::buttonSound)
        .field("Players", &PlayerSelection::Players)
        .field("BuyBtn", &PlayerSelection::BuyBtn)
        .field("SelectBtn", &PlayerSelection::SelectBtn)
        .field("EarnCoinPanel", &PlayerSelection::EarnCoinPanel)
        .field("prices", &PlayerSelection::prices)
        .field("buyText", &PlayerSelection::buyText)
        .field("coins", &PlayerSelection::coins)
        .field("freeCoinsOnVideo", &PlayerSelection::freeCoinsOnVideo)
        .field("priceCoin", &PlayerSelection::priceCoin)
        .field("lockedBadge", &PlayerSelection::lockedBadge)
        .field("ownedBadge", &PlayerSelection::ownedBadge)
        .operation("SelectionBtn", &PlayerSelection::SelectionBtn)
        .operation("ChangeScene", &PlayerSelection::ChangeScene)
        .operation("BuyButton", &PlayerSelection::BuyButton)
        .operation("EarnCoins", &PlayerSelection::EarnCoins)
        .operation("ShowRewardedVideo", &PlayerSelection::ShowRewardedVideo)
        .operation("RewardedVideoCompleted", &PlayerSelection::RewardedVideoCompleted)
        .operation("ActivateObject", &PlayerSelection::ActivateObject)
        .operation("DeactivateObject", &PlayerSelection::DeactivateObject);
}

void PlayerSelection::onEnable() {
    rewardedToken_ =
        platform::AdService::RewardedAdCompleted.subscribe([this] { RewardedVideoCompleted(); });
}

void PlayerSelection::onDisable() {
    // The subscribed lambda holds a bare `this`, so it must be gone before the component is; the
    // token from onEnable() identifies it.
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void PlayerSelection::start() {
    platform::Log::info("Coins: " + std::to_string(prefs().getInt("CashPref")));
    // The index is static and would otherwise keep the rider of an earlier visit.
    SelectCount = 0;
    engine().time().setTimeScale(1);
    maxSelectCount = static_cast<int>(Players.size()) - 1;
    if (auto* own = getComponent<platform::AudioSource>()) {
        audioSource = platform::Ref<platform::AudioSource>(own);
    }
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(
        std::make_shared<CustomEvent>("PlayerSelection_Screen_Opened"));
}

void PlayerSelection::update() {
    const int cash = prefs().getInt("CashPref");
    if (coins) {
        coins->text = std::to_string(cash);
    }

    // SelectionBtn() may have stepped past either end; the clamp has to come before the arrows and
    // the lookups below use the index.
    if (SelectCount < 0) {
        SelectCount = 0;
    }
    if (SelectCount > maxSelectCount) {
        SelectCount = maxSelectCount;
    }
    show(leftBtn, SelectCount != 0);
    show(rightBtn, SelectCount != maxSelectCount);

    const int i = SelectCount;
    if (i == 0) {
        setInteractable(BuyBtn, false);
        setInteractable(SelectBtn, true);
        if (buyText) {
            buyText->text = "Free";
        }
        showBuyLook(BuyLook::Free);
    } else if (i >= 1) {
        const int bought = prefs().getInt(boughtKey(i + 1));
        if (bought == 1) {
            setInteractable(BuyBtn, false);
            setInteractable(SelectBtn, true);
            if (buyText) {
                buyText->text = "Bought";
            }
            showBuyLook(BuyLook::Bought);
            platform::Log::info("Player " + std::to_string(i + 1) + " is bought");
        } else if (bought == 0) {
            if (static_cast<std::size_t>(i) < prices.size()) {
                const int price = prices[static_cast<std::size_t>(i)];
                // A balance equal to the price is enough: 300 coins buy a rider priced 300. The
                // test is repeated each frame, so coins from a video can enable the control on the
                // next one.
                const bool affordable = cash >= price;
                setInteractable(BuyBtn, affordable);
                platform::Log::info((affordable ? "Buy Active " : "Buy DeActive ") +
                                    std::to_string(price));
                if (buyText) {
                    buyText->text = std::to_string(price);
                }
            } else {
                // A layout without a price for this rider: nothing can be paid, so nothing
                // can be bought.
                setInteractable(BuyBtn, false);
                // Remembering the rider keeps this to one warning while the same rider stays on
                // show. Only the latest is remembered: going to another unpriced rider and back
                // warns again.
                if (warnedNoPriceFor_ != i) {
                    warnedNoPriceFor_ = i;
                    platform::Log::warning("PlayerSelection: \"" + object().path() +
                                           "\" has no price for rider " + std::to_string(i + 1) +
                                           " (prices holds " + std::to_string(prices.size()) + ")");
                }
            }
            setInteractable(SelectBtn, false);
            showBuyLook(BuyLook::Price);
            platform::Log::info("Player " + std::to_string(i + 1) + " is not bought");
        }
        // Any other stored value leaves the controls as they are.
    }

    // EarnCoins() has hidden the rider behind the panel, and running the loop now would bring it
    // back. Once the panel is closed, by whatever means, the loop shows the rider again.
    if (EarnCoinPanel && EarnCoinPanel->activeSelf()) {
        return;
    }
    for (std::size_t k = 0; k < Players.size(); ++k) {
        show(Players[k], static_cast<int>(k) == SelectCount);
    }
}

void PlayerSelection::SelectionBtn(std::string direction) {
    click();
    if (direction == "left") {
        SelectCount -= 1;
    } else if (direction == "right") {
        SelectCount += 1;
    }
}

void PlayerSelection::ChangeScene(int levelno) {
    click();
    engine().scenes().loadScene(levelno + 1);
    // The event carries the rider's number, so index 2 is reported as
    // "PlayerSelection_PlayerNo_3_Selected".
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(
        "PlayerSelection_PlayerNo_" + std::to_string(SelectCount + 1) + "_Selected"));
}

void PlayerSelection::BuyButton() {
    click();
    // Rider 1 costs nothing: the flag is written but no coins are taken.
    if (SelectCount == 0) {
        prefs().setInt("Player1Buy", 1);
        return;
    }
    if (SelectCount < 0) {
        return;
    }
    // The next update() reads this 1 and changes the controls to the bought state. With 500 coins
    // and a price of 300, the balance saved below is 200.
    prefs().setInt(boughtKey(SelectCount + 1), 1);
    const auto i = static_cast<std::size_t>(SelectCount);
    if (i < prices.size()) {
        prefs().setInt("CashPref", prefs().getInt("CashPref") - prices[i]);
    }
}

void PlayerSelection::EarnCoins() {
    show(EarnCoinPanel, true);
    showShownRider(false);
}

void PlayerSelection::ShowRewardedVideo() {
    // Only asks for the ad; the coins come later, when the completion signal reaches
    // RewardedVideoCompleted(). Without an ad service the press does nothing.
    if (auto* ads = platform::AdService::find()) {
        ads->ShowRewardedAd(4);
    }
}

// Called by the completion signal, and also registered as an operation. With 100 coins saved and
// the default reward of 250, the balance becomes 350.
void PlayerSelection::RewardedVideoCompleted() {
    prefs().setInt("CashPref", prefs().getInt("CashPref") + freeCoinsOnVideo);
    show(EarnCoinPanel, false);
    showShownRider(true);
}

void PlayerSelection::ActivateObject(platform::SceneObject* active) {
    click();
    if (active != nullptr) {
        active->setActive(true);
    }
}

void PlayerSelection::DeactivateObject(platform::SceneObject* deActive) {
    click();
    if (deActive != nullptr) {
        deActive->setActive(false);
    }
}

void PlayerSelection::click() {
    if (audioSource && buttonSound) {
        audioSource->playOneShot(buttonSound);
    }
}

// Free and Bought share one look, the owned badge; only Price shows the coin and the lock.
void PlayerSelection::showBuyLook(BuyLook look) {
    show(priceCoin, look == BuyLook::Price);
    show(lockedBadge, look == BuyLook::Price);
    show(ownedBadge, look != BuyLook::Price);
}

// Between a carousel press and the next update() the index can lie outside the list, hence the
// range check.
void PlayerSelection::showShownRider(bool visible) {
    if (SelectCount >= 0 && static_cast<std::size_t>(SelectCount) < Players.size()) {
        show(Players[static_cast<std::size_t>(SelectCount)], visible);
    }
}

}  // namespace game
