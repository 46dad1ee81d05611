/*
 * Turns queued input events into the key, touch, pointer and stick state that holds for one frame.
 * The queue functions build an InputEvent and hand it to push, which stores it and shows it to the
 * tap; beginFrame then applies the stored events in order. A release that arrives in the same
 * frame as its press is put back in the queue, so each press lasts at least one frame. Screen size
 * changes and resets skip the queue, act at once and go straight to the tap.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {
namespace {

struct KeyNameEntry {
    std::string_view name;
    Key key;
};

// Where two names share a key, keyName gives the one listed first: Key::Back comes back as
// "Escape" and Key::Enter as "Enter". Letters and digits are worked out from the enum's order
// instead.
constexpr KeyNameEntry kNames[] = {
    {"Escape", Key::Back}, {"Back", Key::Back},     {"Up", Key::Up},       {"Down", Key::Down},
    {"Left", Key::Left},   {"Right", Key::Right},   {"Space", Key::Space}, {"Enter", Key::Enter},
    {"Return", Key::Enter}, {"Tab", Key::Tab},      {"Shift", Key::Shift},
    {"Control", Key::Control}, {"F12", Key::F12},
    {"PadY", Key::PadY},   {"PadLB", Key::PadLB},   {"PadRB", Key::PadRB}, {"PadLT", Key::PadLT},
    {"PadRT", Key::PadRT}, {"PadL3", Key::PadL3},   {"PadR3", Key::PadR3},
};

}  // namespace

// Names in the table must match exactly, so "escape" finds nothing, while a single letter is taken
// in either case.
std::optional<Key> keyFromName(std::string_view name) {
    for (const auto& e : kNames) {
        if (e.name == name) {
            return e.key;
        }
    }
    if (name.size() == 1) {
        char c = name[0];
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        if (c >= 'A' && c <= 'Z') {
            // Needs A to Z to stay unbroken and in order in Key, as the digits below need Num0 to
            // Num9: 'c' becomes 'C', two places past Key::A, which is Key::C.
            return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
        }
        if (c >= '0' && c <= '9') {
            return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
        }
    }
    return std::nullopt;
}

// The result is a view, so the strings behind it have to outlive the call: they are static here
// and literals in the table. "Unknown" is not a name keyFromName accepts.
std::string_view keyName(Key key) {
    static const std::string letters[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                            "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                            "S", "T", "U", "V", "W", "X", "Y", "Z"};
    static const std::string digits[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    if (key >= Key::A && key <= Key::Z) {
        return letters[static_cast<int>(key) - static_cast<int>(Key::A)];
    }
    if (key >= Key::Num0 && key <= Key::Num9) {
        return digits[static_cast<int>(key) - static_cast<int>(Key::Num0)];
    }
    for (const auto& e : kNames) {
        if (e.key == key) {
            return e.name;
        }
    }
    return "Unknown";
}

Input::Input() = default;

// Events that beginFrame puts off go back to the queue without passing here, so the tap sees each
// of them once.
void Input::push(const InputEvent& e) {
    queue_.push_back(e);
    if (tap_) {
        tap_(e);
    }
}

void Input::queueKey(Key key, bool down) {
    InputEvent e;
    e.kind = InputEvent::Kind::Key;
    e.key = key;
    e.down = down;
    push(e);
}

void Input::queueTouch(int id, TouchPhase phase, glm::vec2 position) {
    InputEvent e;
    e.kind = InputEvent::Kind::Touch;
    e.id = id;
    e.phase = phase;
    e.position = position;
    push(e);
}

// Without a value in `buttonDown` the event only moves the pointer and leaves the button as it
// was.
void Input::queuePointer(glm::vec2 position, std::optional<bool> buttonDown) {
    InputEvent e;
    e.kind = InputEvent::Kind::Pointer;
    e.position = position;
    e.button = buttonDown;
    push(e);
}

// The value is cleaned before push, so a recording holds what the frame will see: 1.7 is stored as
// 1, and an infinite axis as 0.
void Input::queueGamepadStick(GamepadStick stick, glm::vec2 value) {
    InputEvent e;
    e.kind = InputEvent::Kind::Stick;
    e.stick = stick;
    // NaN fails both comparisons of clamp; a broken driver value reads as the centre.
    e.position = glm::vec2(std::isfinite(value.x) ? std::clamp(value.x, -1.0f, 1.0f) : 0.0f,
                           std::isfinite(value.y) ? std::clamp(value.y, -1.0f, 1.0f) : 0.0f);
    push(e);
}

void Input::queue(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Key:
            // The key indexes arrays of Key::Count entries, so a number outside the enum is turned
            // into Unknown, which has a slot of its own.
            queueKey(e.key < Key::Count ? e.key : Key::Unknown, e.down);
            break;
        case InputEvent::Kind::Touch:
            queueTouch(e.id, e.phase, e.position);
            break;
        case InputEvent::Kind::Pointer:
            queuePointer(e.position, e.button);
            break;
        case InputEvent::Kind::Stick:
            queueGamepadStick(e.stick, e.position);
            break;
        case InputEvent::Kind::Screen:
            setScreenSize(glm::ivec2(e.position));
            break;
        case InputEvent::Kind::Reset:
            reset();
            break;
    }
}

void Input::setScreenSize(glm::ivec2 size) {
    if (size == screen_) {
        return;
    }
    screen_ = size;
    if (tap_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Screen;
        e.position = glm::vec2(size);
        tap_(e);
    }
}

void Input::beginFrame() {
    // Downs and ups last one frame; held_ carries over and changes only through events or a reset.
    down_.fill(false);
    up_.fill(false);
    pointerDown_ = false;
    pointerUp_ = false;
    // Touches that ended last frame are gone; the rest stand still until an event moves them.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0);
    }
    // A touch that begins and ends within one frame must still be seen: events for a finger that
    // already changed phase this frame wait for the next one.
    std::vector<InputEvent> later;
    // Fingers whose phase changed this frame other than by moving. Began, Moved, Ended in one
    // batch shows Began now; the other two wait, and the next frame shows Ended with the whole
    // movement.
    std::vector<int> changed;
    for (const InputEvent& e : queue_) {
        switch (e.kind) {
            case InputEvent::Kind::Key: {
                std::size_t i = index(e.key);
                if (e.down) {
                    // A repeated down for a key already held gives no second down.
                    if (!held_[i]) {
                        down_[i] = true;
                    }
                    held_[i] = true;
                } else if (held_[i]) {
                    if (down_[i]) {
                        // Down and up in the same frame: keep it held for this frame.
                        later.push_back(e);
                        break;
                    }
                    held_[i] = false;
                    up_[i] = true;
                }
                break;
            }
            case InputEvent::Kind::Touch: {
                // Even a plain move waits once its finger is listed, or it would overtake an event
                // already put off.
                if (std::find(changed.begin(), changed.end(), e.id) != changed.end()) {
                    later.push_back(e);
                    break;
                }
                auto it = std::find_if(touches_.begin(), touches_.end(),
                                       [&](const Touch& t) { return t.id == e.id; });
                if (e.phase == TouchPhase::Began) {
                    if (it == touches_.end()) {
                        touches_.push_back({e.id, TouchPhase::Began, e.position, glm::vec2(0)});
                    } else {
                        *it = {e.id, TouchPhase::Began, e.position, glm::vec2(0)};
                    }
                } else if (it != touches_.end()) {
                    // Adds up all moves of the frame, and must run before the position is
                    // replaced: from x 10 to 14 to 20 gives 4 + 6 = 10.
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    it->phase = e.phase;
                }
                if (e.phase != TouchPhase::Moved) {
                    changed.push_back(e.id);
                }
                break;
            }
            case InputEvent::Kind::Stick:
                sticks_[stickIndex(e.stick)] = e.position;
                break;
            case InputEvent::Kind::Pointer:
                pointer_ = e.position;
                if (e.button) {
                    if (*e.button && !pointerHeld_) {
                        pointerDown_ = true;
                        pointerHeld_ = true;
                    } else if (!*e.button && pointerHeld_) {
                        // Same rule as for keys: the release waits a frame, when pointerDown_ has
                        // been cleared and it can go through. The position above is taken at once
                        // all the same.
                        if (pointerDown_) {
                            later.push_back(e);
                            break;
                        }
                        pointerUp_ = true;
                        pointerHeld_ = false;
                    }
                }
                break;
            case InputEvent::Kind::Screen:
            case InputEvent::Kind::Reset:
                break;  // acted on when queued
        }
    }
    // Events put off stand at the front of the next frame's queue, ahead of whatever is queued
    // from now on, so the order of arrival is kept.
    queue_ = std::move(later);
}

void Input::reset() {
    resetState();
    if (tap_) {
        InputEvent e;
        e.kind = InputEvent::Kind::Reset;
        tap_(e);
    }
}

// Held keys are dropped without an up being reported, and events still waiting are lost. The
// pointer's position, the screen size, the tap and the hold on the keys stay.
void Input::resetState() {
    held_.fill(false);
    down_.fill(false);
    up_.fill(false);
    touches_.clear();
    queue_.clear();
    sticks_[0] = sticks_[1] = glm::vec2(0);
    pointerHeld_ = pointerDown_ = pointerUp_ = false;
}

}  // namespace platform
