/*
 * Turns key and mouse events into the pause, speed and free camera state that a replay loop polls.
 * Keys split in two: flying keys are remembered as held until keyUp() and read by fly(), while the
 * others act once, on the way down. The free camera is kept as a position, a yaw and a pitch, from
 * which pose() builds the rotation afresh.
 */
#include "platform/window/ReplayControls.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

// Half speed is spelled out because the cast to int would turn it into "0x"; the other speeds are
// whole numbers.
std::string speedText(double s) {
    return s == 0.5 ? "0.5x" : std::to_string(static_cast<int>(s)) + "x";
}

}  // namespace

// Gives the slot in held_, or -1 for a key that acts once when pressed.
int ReplayControls::heldIndex(ReplayKey key) {
    switch (key) {
        case ReplayKey::Forward:
            return kForward;
        case ReplayKey::Back:
            return kBack;
        case ReplayKey::Left:
            return kLeft;
        case ReplayKey::Right:
            return kRight;
        case ReplayKey::Up:
            return kUp;
        case ReplayKey::Down:
            return kDown;
        case ReplayKey::Fast:
            return kFast;
        default:
            return -1;
    }
}

void ReplayControls::keyDown(ReplayKey key, const ViewPose& cameraPose) {
    if (int h = heldIndex(key); h >= 0) {
        held_[h] = true;
        return;
    }
    switch (key) {
        case ReplayKey::Pause:
            paused_ = !paused_;
            break;
        case ReplayKey::Slower:
            // speed_ is an index into kSpeeds, not a factor, so it has to stay within 0 to 3.
            speed_ = std::max(speed_ - 1, 0);
            break;
        case ReplayKey::Faster:
            speed_ = std::min(speed_ + 1, 3);
            break;
        case ReplayKey::Speed1:
        case ReplayKey::Speed2:
        case ReplayKey::Speed3:
        case ReplayKey::Speed4:
            // Relies on Speed1 to Speed4 standing in a row in the enum: Speed3 gives index 2,
            // which is 2x.
            speed_ = static_cast<int>(key) - static_cast<int>(ReplayKey::Speed1);
            break;
        case ReplayKey::StepFrame:
            // A step asked for while the replay runs is dropped, not saved for the next pause.
            step_ = paused_;
            break;
        case ReplayKey::FreeCamera: {
            free_ = !free_;
            if (free_) {
                position_ = cameraPose.position;
                // Only the viewing direction is taken over, so a roll of the game's camera is
                // lost. A direction of (1, 0, 0) gives yaw 90 and pitch 0. The clamp keeps
                // rounding from pushing asin out of its range, which would give NaN.
                glm::vec3 f = glm::normalize(cameraPose.rotation) * glm::vec3(0, 0, 1);
                yaw_ = glm::degrees(std::atan2(f.x, f.z));
                pitch_ = glm::degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
            }
            break;
        }
        default:
            break;
    }
}

void ReplayControls::keyUp(ReplayKey key) {
    if (int h = heldIndex(key); h >= 0) {
        held_[h] = false;
    }
}

void ReplayControls::drag(glm::vec2 pixels) {
    if (!free_) {
        return;
    }
    yaw_ += pixels.x * kTurnPerPixel;
    // Stops short of straight up and down, where the view would tip over. A drag of 100 pixels
    // turns 20 degrees.
    pitch_ = std::clamp(pitch_ + pixels.y * kTurnPerPixel, -89.0f, 89.0f);
    yaw_ = std::fmod(yaw_, 360.0f);
}

ViewPose ReplayControls::pose() const {
    // The right-hand factor applies first: pitch about X, then yaw about the world's Y, which
    // keeps the horizon level.
    glm::quat q = glm::angleAxis(glm::radians(yaw_), glm::vec3(0, 1, 0)) *
                  glm::angleAxis(glm::radians(pitch_), glm::vec3(1, 0, 0));
    return {position_, q};
}

bool ReplayControls::fly(double seconds) {
    // Written as a negated test so that NaN is refused along with zero and negative times.
    if (!free_ || !(seconds > 0)) {
        return false;
    }
    glm::vec3 move(0);
    ViewPose p = pose();
    glm::vec3 forward = p.rotation * glm::vec3(0, 0, 1);
    glm::vec3 right = p.rotation * glm::vec3(1, 0, 0);
    if (held_[kForward]) {
        move += forward;
    }
    if (held_[kBack]) {
        move -= forward;
    }
    if (held_[kRight]) {
        move += right;
    }
    if (held_[kLeft]) {
        move -= right;
    }
    if (held_[kUp]) {
        move += glm::vec3(0, 1, 0);
    }
    if (held_[kDown]) {
        move -= glm::vec3(0, 1, 0);
    }
    // Opposite keys cancel out, and normalizing a zero vector would give NaN.
    if (glm::length(move) < 1e-6f) {
        return false;
    }
    float speed = kFlySpeed * (held_[kFast] ? 4.0f : 1.0f);
    // Normalized, so flying diagonally is no faster: 0.01 s moves 0.12, or 0.48 with Fast held.
    position_ += glm::normalize(move) * speed * static_cast<float>(seconds);
    return true;
}

bool ReplayControls::takeStep() {
    bool s = step_;
    step_ = false;
    return s;
}

std::string ReplayControls::status() const {
    std::string s = paused_ ? "paused, " : "";
    s += speedText(speed());
    if (free_) {
        s += ", free camera";
    }
    return s;
}

}  // namespace platform
