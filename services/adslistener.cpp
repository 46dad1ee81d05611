#include "services/adslistener.h"

#include "platform/ads/AdService.h"

namespace game {
namespace {

constexpr int kPlacement = 2;

}  // namespace

void adslistener::onEnable() {
    // Without an ad object the request is skipped, as every ad call of the game is.
    if (platform::AdService* ads = platform::AdService::find()) {
        ads->ShowInterstitialAd(kPlacement);
    }
}

}  // namespace game
