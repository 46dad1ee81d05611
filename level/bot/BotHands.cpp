/*
 * Turns the bot's wishes into input: key changes go to the engine's input queue, taps to the
 * interface module. Key changes pass through hold, which compares them with the remembered state;
 * releaseAll, feather and ease build on it. Callers own the carry and estimate values and hand the
 * same variable back each frame.
 */
#include "level/bot/BotHands.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/ui/UiModule.h"

namespace game {

void BotHands::hold(platform::Key key, bool down) {
    // A barred press becomes a release, so a fire key already down is let go at the next call for
    // it.
    if (key == platform::Key::F && neverFire_) {
        down = false;
    }
    if (down_[index(key)] == down) {
        return;
    }
    down_[index(key)] = down;
    engine_.input().queueKey(key, down);
}

void BotHands::releaseAll() {
    for (std::size_t k = 0; k < down_.size(); ++k) {
        hold(static_cast<platform::Key>(k), false);
    }
}

bool BotHands::tap(const std::string& path) {
    auto* ui = engine_.module<platform::UiModule>();
    std::string error;
    return ui != nullptr && ui->press(path, error);
}

void BotHands::feather(float value, platform::Key negative, platform::Key positive, float& carry) {
    value = std::clamp(value, -1.0f, 1.0f);
    // A first-order sigma-delta: each frame the key is held when what is owed reaches half a
    // press, so the share of frames held follows the value.
    carry += value;
    bool pos = false;
    bool neg = false;
    // At a steady 0.25 the key is down one frame in four: a press at 0.5 leaves -0.5, which takes
    // four frames to climb back.
    if (carry >= 0.5f) {
        pos = true;
        carry -= 1;
    } else if (carry <= -0.5f) {
        neg = true;
        carry += 1;
    }
    if (std::abs(value) < 1e-3f) {
        carry = 0;
    }
    hold(positive, pos);
    hold(negative, neg);
}

void BotHands::ease(float wanted, platform::Key negative, platform::Key positive, float& estimate,
                    float rise, float fall, float dt) {
    wanted = std::clamp(wanted, -1.0f, 1.0f);
    auto next = [&](float input) {
        const bool centring = std::abs(input) < std::abs(estimate) || input * estimate < 0;
        const float rate = (centring ? fall : rise) * dt;
        return estimate + std::clamp(input - estimate, -rate, rate);
    };
    float best = 0;
    float bestValue = next(0);
    for (float input : {-1.0f, 1.0f}) {
        const float v = next(input);
        // With estimate 0.5, rise 5, fall 7.5 and dt 0.02, the positive key leads to 0.6 and no
        // key to 0.35, so a wanted 0.4 holds neither. The margin lets no key win ties.
        if (std::abs(v - wanted) < std::abs(bestValue - wanted) - 1e-6f) {
            best = input;
            bestValue = v;
        }
    }
    estimate = bestValue;
    hold(positive, best > 0);
    hold(negative, best < 0);
}

}  // namespace game
