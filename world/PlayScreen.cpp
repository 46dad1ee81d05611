/*
 * Copies game state into the play screen's texts and turns changes in it into flashes and sounds.
 * Each update reads the remaining time, the rider's health and the vehicle's speed afresh, and
 * compares health and whole seconds with the values remembered from earlier frames. The rider is
 * reached through HealthManager's static reference, and without one the health text stays as it
 * was and the speed reads 0.
 */
#include "world/PlayScreen.h"

#include <algorithm>
#include <cmath>

#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void PlayScreen::describe(platform::TypeInfo<PlayScreen>& t) {
    t.field("timeText", &PlayScreen::timeText)
        .field("healthText", &PlayScreen::healthText)
        .field("speedText", &PlayScreen::speedText)
        .field("hurtFlash", &PlayScreen::hurtFlash)
        .field("hint", &PlayScreen::hint)
        .field("hintSeconds", &PlayScreen::hintSeconds)
        .field("hurtSound", &PlayScreen::hurtSound)
        .field("warningSound", &PlayScreen::warningSound)
        .field("countdownSound", &PlayScreen::countdownSound)
        .field("flashSeconds", &PlayScreen::flashSeconds)
        .field("warningSeconds", &PlayScreen::warningSeconds);
}

std::string PlayScreen::clock(float seconds) {
    // Written as a negated test so that NaN gives 0:00 too, along with zero and negative times.
    if (!(seconds > 0)) {
        return "0:00";
    }
    // The cap keeps huge or infinite times within range of the conversion. 84.2 rounds up to 85
    // and shows as 1:25.
    const long whole = static_cast<long>(std::ceil(std::min(seconds, 359999.0f)));
    const long s = whole % 60;
    return std::to_string(whole / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

void PlayScreen::start() {
    audio_ = getComponent<platform::AudioSource>();
    if (platform::Image* flash = hurtFlash.get()) {
        flash->color.w = 0;
    }
}

void PlayScreen::play(const platform::AudioClip& clip) {
    if (platform::AudioSource* audio = audio_.get(); audio != nullptr && clip) {
        audio->playOneShot(clip);
    }
}

float PlayScreen::vehicleSpeedKmh() const {
    const HealthManager* rider = HealthManager::Hm.get();
    if (rider == nullptr) {
        return 0;
    }
    // A motorbike on the rider's object takes precedence over an aircraft.
    if (const auto* bike = rider->getComponent<platform::MotorbikeController>()) {
        return bike->speedKmh;
    }
    if (const auto* plane = rider->getComponent<platform::AircraftController>()) {
        // Converts metres per second to km/h: 50 becomes 180.
        return plane->speed * 3.6f;
    }
    return 0;
}

void PlayScreen::update() {
    const float left = GameSetup::timePassed;
    if (platform::Text* t = timeText.get()) {
        t->text = clock(left);
    }
    if (platform::Text* t = speedText.get()) {
        t->text = std::to_string(static_cast<int>(std::lround(vehicleSpeedKmh()))) + " km/h";
    }
    if (const HealthManager* rider = HealthManager::Hm.get()) {
        const float health = rider->currentHealth;
        if (platform::Text* t = healthText.get()) {
            // Rounded up, so 0.3 health still shows 1 and 0 appears only when none is left.
            t->text = std::to_string(static_cast<int>(std::ceil(std::max(health, 0.0f))));
        }
        // The first reading only sets the baseline. A further loss during a flash restarts it at
        // full length.
        if (knowHealth_ && health < lastHealth_) {
            flash_ = flashSeconds;
            play(hurtSound);
        }
        lastHealth_ = health;
        knowHealth_ = true;
    }
    const float dt = engine().time().deltaTime();
    if (platform::SceneObject* h = hint.get(); h != nullptr && h->activeSelf()) {
        // Only time with the hint active adds up, and the sum is cleared on hiding so the next
        // showing gets its full time.
        hintShown_ += dt;
        if (hintShown_ >= hintSeconds) {
            h->setActive(false);
            hintShown_ = 0;
        }
    }
    if (platform::Image* flash = hurtFlash.get()) {
        flash_ = std::max(0.0f, flash_ - dt);
        // Opacity falls linearly from 0.45: with 0.35 s set and 0.175 s left it is 0.225. A zero
        // duration would otherwise divide by zero.
        flash->color.w = flashSeconds > 0 ? 0.45f * flash_ / flashSeconds : 0.0f;
    }
    // The last seconds: a warning once, then a tick as each whole second goes (the countdown
    // only runs while the level is in play, so a pause or the briefing never ticks).
    if (dt > 0 && left > 0 && left <= warningSeconds) {
        if (!warned_) {
            warned_ = true;
            play(warningSound);
        }
        // Going from 9.01 to 8.99 changes the tick from 10 to 9 and plays the sound. The first
        // value is only recorded, and a long frame that skips several seconds plays one tick.
        const int tick = static_cast<int>(std::ceil(left));
        if (lastTick_ >= 0 && tick < lastTick_) {
            play(countdownSound);
        }
        lastTick_ = tick;
    } else if (left > warningSeconds) {
        // Time back above the threshold rearms the warning and forgets the last tick.
        warned_ = false;
        lastTick_ = -1;
    }
}

}  // namespace game
