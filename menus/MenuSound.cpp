/*
 * Plays named menu clips on request and the reward clip when a rewarded ad completes, both through
 * the AudioSource on the same object.
 */
#include "menus/MenuSound.h"

#include "menus/MenuSupport.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"

namespace game {

void MenuSound::describe(platform::TypeInfo<MenuSound>& t) {
    t.field("rewardClip", &MenuSound::rewardClip).operation("Play", &MenuSound::Play);
}

void MenuSound::onEnable() {
    rewardedToken_ = platform::AdService::RewardedAdCompleted.subscribe(
        [this] { playClip(rewardClip); });
}

// The subscribed lambda holds `this`, so it must not outlive the enabled state. Clearing the token
// leaves nothing stale for the next onEnable to replace.
void MenuSound::onDisable() {
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void MenuSound::Play(const std::string& clip) {
    // Clips are cached after their first load; a missing one has said so once.
    playClip(platform::AudioClip::load(clip));
}

void MenuSound::playClip(const platform::AudioClip& clip) {
    menu_support::click(getComponent<platform::AudioSource>(), clip);
}

}  // namespace game
