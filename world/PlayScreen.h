#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
class Image;
class Text;
}  // namespace platform

namespace game {

/// The play screen's read-outs beside the level controller's bars: the time left as "1:25"
/// (GameSetup.timePassed, never below 0:00), the rider's health as a whole number, the
/// vehicle's speed in km/h (the bike's speedometer, or the aircraft's), and the signs of
/// trouble: `hurtFlash` lights up red for a moment and `hurtSound` plays whenever the rider
/// loses health, and in the last ten seconds of the countdown `countdownSound` ticks each
/// second after `warningSound` has sounded once. The play button's hint (`hint`, which the
/// level controller shows and never hides) goes again after `hintSeconds` of play. Every part
/// may be left out.
///
///     {"type": "PlayScreen", "timeText": {"ref": "Canvas/TimeBar/Clock"},
///      "healthText": {"ref": "Canvas/PlayerHealth/Value"}, "hurtSound": "playerHurt"}
class PlayScreen : public platform::Component {
public:
    platform::Ref<platform::Text> timeText;
    platform::Ref<platform::Text> healthText;
    platform::Ref<platform::Text> speedText;
    platform::Ref<platform::Image> hurtFlash;
    platform::Ref<platform::SceneObject> hint;
    float hintSeconds = 4;
    platform::AudioClip hurtSound;
    platform::AudioClip warningSound;
    platform::AudioClip countdownSound;
    /// Seconds the red flash takes to fade.
    float flashSeconds = 0.35f;
    /// The countdown's warning starts this many seconds before the end.
    float warningSeconds = 10;

    /// "m:ss" for a number of seconds (rounded up, so the clock shows 0:00 only at the end).
    static std::string clock(float seconds);

    void start() override;
    void update() override;

    static void describe(platform::TypeInfo<PlayScreen>& t);

private:
    void play(const platform::AudioClip& clip);
    float vehicleSpeedKmh() const;

    platform::Ref<platform::AudioSource> audio_;
    float lastHealth_ = 0;
    bool knowHealth_ = false;
    float flash_ = 0;
    int lastTick_ = -1;
    bool warned_ = false;
    float hintShown_ = 0;
};

}  // namespace game
