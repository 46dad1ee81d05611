/*
 * Translates SDL events one at a time into keys, touches, pointer positions and stick positions
 * queued on Input. The event type picks the path: keyboard and controller presses meet in setKey,
 * which drops repeats, while the mouse, real fingers and the controller's A draw touch ids from
 * one pool and share one pointer position. Window and drawable sizes have to be kept current,
 * since positions are scaled to drawable pixels and flipped to y up. What is held is remembered
 * between events, so that releaseAll can undo it when the matching ups will not come.
 */
#include "platform/window/SdlInput.h"

#include <SDL.h>

namespace platform {
namespace {

// A stick past this much of its travel holds the arrow key; it lets go below the lower mark,
// so a thumb resting near the edge does not chatter.
constexpr int kStickPress = 16384;
// Between the two marks the last state stands: a reading of 12000 keeps a held key down but does
// not press a free one.
constexpr int kStickRelease = 9830;

}  // namespace

// Both sizes are raised to at least 1 in each direction, because toScreen divides by the window
// size and a window can report zero.
void SdlInput::setSizes(glm::ivec2 window, glm::ivec2 drawable) {
    window_ = glm::max(window, glm::ivec2(1));
    drawable_ = glm::max(drawable, glm::ivec2(1));
}

// Scales first, then flips y against the drawable height. With a 1280x720 window and a 2560x1440
// drawable the scale is 2, so (100, 50) becomes (200, 1440 - 100) = (200, 1340).
glm::vec2 SdlInput::toScreen(float x, float y) const {
    glm::vec2 scale = glm::vec2(drawable_) / glm::vec2(window_);
    return {x * scale.x, static_cast<float>(drawable_.y) - y * scale.y};
}

// Letters, digits and keypad 1 to 9 are mapped by their distance from the first of the run, so Key
// must keep A to Z and Num0 to Num9 consecutive and in order. SDLK_c, for example, is Key::A + 2.
std::optional<Key> SdlInput::keyFor(std::int32_t code) {
    if (code >= SDLK_a && code <= SDLK_z) {
        return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        return static_cast<Key>(static_cast<int>(Key::Num0) + (code - SDLK_0));
    }
    // SDL numbers the keypad digits from 1 to 9 with 0 after them, so this run starts at Num1 and
    // keypad 0 has its own case below.
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        return static_cast<Key>(static_cast<int>(Key::Num1) + (code - SDLK_KP_1));
    }
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::Shift;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::Control;
        case SDLK_F12:
            return Key::F12;
        case SDLK_KP_0:
            return Key::Num0;
        default:
            return std::nullopt;
    }
}

// Counts up from 0 to the first id not in use: with 0 and 2 taken it returns 1. The id is reserved
// at once and stays so until giveTouchId or releaseAll frees it.
int SdlInput::takeTouchId() {
    int id = 0;
    while (usedIds_.count(id) != 0) {
        ++id;
    }
    usedIds_.insert(id);
    return id;
}

void SdlInput::giveTouchId(int id) {
    usedIds_.erase(id);
}

// Queues a change only when the held set really changes, so downs and ups of a key alternate in
// Input even if two sources, such as the D-pad and the left stick, press the same arrow. An up for
// a key that is not held is dropped, which also covers a key released after releaseAll has already
// let it go.
void SdlInput::setKey(Input& input, Key key, bool down) {
    if (down) {
        if (heldKeys_.insert(key).second) {
            input.queueKey(key, true);
        }
    } else if (heldKeys_.erase(key) != 0) {
        input.queueKey(key, false);
    }
}

void SdlInput::controllerButton(Input& input, std::uint8_t button, bool down) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            setKey(input, Key::Enter, down);
            // buttonTouch_ doubles as the pressed flag: a second down starts no second touch, and
            // an up without a touch, such as one arriving after releaseAll, ends nothing.
            if (down && !buttonTouch_) {
                buttonTouch_ = takeTouchId();
                input.queueTouch(*buttonTouch_, TouchPhase::Began, pointer_);
            } else if (!down && buttonTouch_) {
                input.queueTouch(*buttonTouch_, TouchPhase::Ended, pointer_);
                // The id goes back after Ended is queued, so a later touch can reuse it without
                // the two overlapping in the queue.
                giveTouchId(*buttonTouch_);
                buttonTouch_.reset();
            }
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
        case SDL_CONTROLLER_BUTTON_START:
            setKey(input, Key::Back, down);
            break;
        case SDL_CONTROLLER_BUTTON_X:
            setKey(input, Key::Space, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            setKey(input, Key::Up, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            setKey(input, Key::Down, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            setKey(input, Key::Left, down);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            setKey(input, Key::Right, down);
            break;
        case SDL_CONTROLLER_BUTTON_Y:
            setKey(input, Key::PadY, down);
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            setKey(input, Key::PadLB, down);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            setKey(input, Key::PadRB, down);
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            setKey(input, Key::PadL3, down);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            setKey(input, Key::PadR3, down);
            break;
        default:
            break;
    }
}

// Handles one axis per event. Triggers become plain keys and return early; both sticks report
// their position, and the left one goes on to drive the arrow keys as well.
void SdlInput::controllerAxis(Input& input, std::uint8_t axis, std::int16_t value) {
    if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        // A trigger (0 up to 32767) is a key held past half way, with the same slack as the
        // stick's arrows.
        const int side = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
        const bool now = trigger_[side] ? value > kStickRelease : value > kStickPress;
        // Axis events stream in while a trigger moves, so setKey is called just on a crossing.
        if (now != trigger_[side]) {
            trigger_[side] = now;
            setKey(input, side == 0 ? Key::PadLT : Key::PadRT, now);
        }
        return;
    }
    const bool left = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_LEFTY;
    const bool right = axis == SDL_CONTROLLER_AXIS_RIGHTX || axis == SDL_CONTROLLER_AXIS_RIGHTY;
    if (!left && !right) {
        return;
    }
    // SDL's stick y grows downward; Input's grows upward. -32768 reaches a hair past -1, which
    // Input clamps.
    const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX || axis == SDL_CONTROLLER_AXIS_RIGHTX;
    const float amount = static_cast<float>(value) / 32767.0f;
    // The other axis keeps its last value here, because SDL reports x and y in separate events
    // while Input is given the whole vector.
    glm::vec2& stick = sticks_[left ? 0 : 1];
    (horizontal ? stick.x : stick.y) = horizontal ? amount : -amount;
    input.queueGamepadStick(left ? GamepadStick::Left : GamepadStick::Right, stick);
    if (!left) {
        return;
    }
    // The slots follow the order of keys: left 0, right 1, up 2, down 3. A vertical reading of
    // -20000 starts at slot 2: side 0 sees +20000 and presses Up, side 1 sees -20000 and leaves
    // Down free.
    const int negative = horizontal ? 0 : 2;  // left or up
    const Key keys[4] = {Key::Left, Key::Right, Key::Up, Key::Down};
    for (int side = 0; side < 2; ++side) {
        int slot = negative + side;
        // The negation is done in int, so -32768 turns into 32768 without overflowing 16 bits.
        int amountAlong = side == 0 ? -value : value;
        bool held = stick_[slot];
        bool now = held ? amountAlong > kStickRelease : amountAlong > kStickPress;
        if (now != held) {
            stick_[slot] = now;
            setKey(input, keys[slot], now);
        }
    }
}

bool SdlInput::handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A repeat counts as handled even for a key with no mapping, because this test comes
            // before the lookup.
            if (e.key.repeat != 0) {
                return true;
            }
            auto key = keyFor(e.key.keysym.sym);
            if (!key) {
                return false;
            }
            setKey(input, *key, e.type == SDL_KEYDOWN);
            return true;
        }
        case SDL_MOUSEMOTION: {
            // SDL marks mouse events it made from a touch with this id; the finger events already
            // carry that touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID) {
                return false;
            }
            pointer_ = toScreen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // A move passes no button state, just the position. The touch follows below only while
            // the left button holds one.
            input.queuePointer(pointer_, std::nullopt);
            if (mouseTouch_) {
                input.queueTouch(*mouseTouch_, TouchPhase::Moved, pointer_);
            }
            return true;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                return false;
            }
            pointer_ = toScreen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            input.queuePointer(pointer_, down);
            // The touch begins on the first down and ends on the first up, the same guard as for
            // the controller's A, so unpaired button events leave the ids balanced.
            if (down && !mouseTouch_) {
                mouseTouch_ = takeTouchId();
                input.queueTouch(*mouseTouch_, TouchPhase::Began, pointer_);
            } else if (!down && mouseTouch_) {
                input.queueTouch(*mouseTouch_, TouchPhase::Ended, pointer_);
                giveTouchId(*mouseTouch_);
                mouseTouch_.reset();
            }
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // The reverse case: a touch SDL made from the mouse, which the mouse branches already
            // cover.
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) {
                return false;
            }
            // Finger positions are fractions of the window.
            glm::vec2 p(e.tfinger.x * static_cast<float>(drawable_.x),
                        (1.0f - e.tfinger.y) * static_cast<float>(drawable_.y));
            const std::int64_t finger = static_cast<std::int64_t>(e.tfinger.fingerId);
            auto it = fingers_.find(finger);
            if (e.type == SDL_FINGERDOWN) {
                if (it != fingers_.end()) {
                    return true;  // a repeated down for a finger already down
                }
                int id = takeTouchId();
                fingers_[finger] = id;
                input.queueTouch(id, TouchPhase::Began, p);
                // A single finger owns the pointer. Later fingers are plain touches, and when the
                // owner lifts, those still down do not inherit it; the next new finger does.
                if (!pointerFinger_) {
                    pointerFinger_ = finger;
                    pointer_ = p;
                    input.queuePointer(p, true);
                }
                return true;
            }
            // A move or up for an unknown finger, for instance one cancelled by releaseAll while
            // still on the glass, is swallowed. It has to come down again to count.
            if (it == fingers_.end()) {
                return true;
            }
            bool up = e.type == SDL_FINGERUP;
            input.queueTouch(it->second, up ? TouchPhase::Ended : TouchPhase::Moved, p);
            if (pointerFinger_ == finger) {
                pointer_ = p;
                input.queuePointer(p, up ? std::optional<bool>(false) : std::nullopt);
                if (up) {
                    pointerFinger_.reset();
                }
            }
            // The iterator is still needed for the id, so erasing the entry comes last.
            if (up) {
                giveTouchId(it->second);
                fingers_.erase(it);
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            controllerButton(input, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            controllerAxis(input, e.caxis.axis, e.caxis.value);
            return true;
        default:
            return false;
    }
}

// Queues a release for each thing held and then forgets it. Touches end as Canceled rather than
// Ended, so that they can be told apart from a real lift.
void SdlInput::releaseAll(Input& input) {
    // Iterates over a copy, because setKey erases from heldKeys_ and would invalidate the loop's
    // iterator.
    for (Key k : std::set<Key>(heldKeys_)) {
        setKey(input, k, false);
    }
    // Cleared together with the keys; otherwise a stick still pushed over would count as holding
    // its arrow and its next event would not press it again.
    for (bool& s : stick_) {
        s = false;
    }
    trigger_[0] = trigger_[1] = false;
    for (int i = 0; i < 2; ++i) {
        // Only a stick that was off centre needs a new position queued.
        if (sticks_[i] != glm::vec2(0)) {
            sticks_[i] = glm::vec2(0);
            input.queueGamepadStick(i == 0 ? GamepadStick::Left : GamepadStick::Right, sticks_[i]);
        }
    }
    for (const auto& [finger, id] : fingers_) {
        input.queueTouch(id, TouchPhase::Canceled, pointer_);
    }
    fingers_.clear();
    if (mouseTouch_) {
        input.queueTouch(*mouseTouch_, TouchPhase::Canceled, pointer_);
    }
    if (buttonTouch_) {
        input.queueTouch(*buttonTouch_, TouchPhase::Canceled, pointer_);
    }
    mouseTouch_.reset();
    buttonTouch_.reset();
    // Frees the mouse, button and finger ids at once, after their cancels are queued, so the next
    // touch starts from id 0.
    usedIds_.clear();
    // The pointer may be held by a finger or by the mouse button, so both are asked before an up
    // is queued at the last known position.
    if (pointerFinger_ || input.pointerHeld()) {
        input.queuePointer(pointer_, false);
    }
    pointerFinger_.reset();
}

}  // namespace platform
