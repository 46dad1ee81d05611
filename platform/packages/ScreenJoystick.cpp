/*
 * Merges script, touch, gamepad and keyboard input into one stick value and draws the stick. On
 * enabling, the component checks its data once and joins the joystick module. step() then picks a
 * single source in a fixed order and sets three things together: `value_`, the reading; `knob_`,
 * the place where the knob is drawn; and `source_`. onGui() draws from the same centre and travel
 * that step() measures the finger against, so picture and reading agree. Disabling clears the live
 * state, leaves the module and reports the end of a movement that was under way.
 */
#include "platform/packages/ScreenJoystick.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/packages/JoystickModule.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/RectPlacement.h"
#include "platform/ui/UiModule.h"

namespace platform {
namespace {

constexpr float kFallbackDeadZone = 0.1f;
// Past this a dead zone would leave nothing to steer with.
constexpr float kMaxDeadZone = 0.95f;

// Gives the shortest text that reads back as the same float, so 0.95 prints as 0.95 and not with
// stray digits. std::to_chars writes no terminator, hence the explicit end.
std::string shownNumber(float v) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

glm::vec2 finiteOrZero(glm::vec2 v) {
    return {std::isfinite(v.x) ? v.x : 0.0f, std::isfinite(v.y) ? v.y : 0.0f};
}

glm::vec2 insideUnitCircle(glm::vec2 v) {
    float len = glm::length(v);
    // Shortens without changing direction: (1, 1) becomes about (0.71, 0.71), and shorter vectors
    // pass through untouched.
    return len > 1 ? v / len : v;
}

// The dead zone reads as 0; beyond it the value is stretched back out to 1 at the rim, so the
// player never loses the edge of the range.
glm::vec2 withDeadZone(glm::vec2 v, float deadZone) {
    float len = glm::length(v);
    // The second test matters when the dead zone is 0 or less: a centred stick would otherwise
    // divide by its zero length.
    if (len <= deadZone || len <= 0) {
        return glm::vec2(0);
    }
    // With a dead zone of 0.1, a push of 0.55 reads as 0.45 / 0.9 = 0.5.
    float scaled = std::min((len - deadZone) / (1 - deadZone), 1.0f);
    return v / len * scaled;
}

glm::vec2 towards(glm::vec2 from, glm::vec2 to, float step) {
    glm::vec2 d = to - from;
    float len = glm::length(d);
    // A hair of slack: float steps that add up to the distance must land, not stop short.
    if (len <= step * 1.0001f + 1e-6f) {
        return to;
    }
    return from + d / len * step;
}

glm::vec4 faded(glm::vec4 c, float f) {
    return {c.x, c.y, c.z, c.w * f};
}

}  // namespace

std::string ScreenJoystick::shown() const {
    return "UI: \"" + object().path() + "\" " + kind();
}

float ScreenJoystick::travel() const {
    return std::isfinite(radius) && radius > 0 ? radius : kFallbackRadius;
}

// A floating stick sits at `origin_` only while a finger holds it; otherwise the base is the
// middle of the object's rectangle.
glm::vec2 ScreenJoystick::baseCentre() const {
    if (finger_ && floating) {
        return origin_;
    }
    return RectPlacement::rectOf(object()).center();
}

glm::vec2 ScreenJoystick::knobCentre() const {
    return baseCentre() + knob_ * travel();
}

void ScreenJoystick::hold(glm::vec2 value) {
    // Clamped per axis, not to the circle: a script may hold (1, 1) and have it read back in full,
    // although step() draws the knob pulled in to the rim.
    scriptHold_ = glm::clamp(finiteOrZero(value), glm::vec2(-1), glm::vec2(1));
}

void ScreenJoystick::releaseHold() {
    scriptHold_.reset();
}

std::optional<Key> ScreenJoystick::keyFrom(const std::string& name, const char* field) {
    if (name.empty()) {
        return std::nullopt;
    }
    std::optional<Key> key = keyFromName(name);
    // step() looks the names up every time, so a bad one is remembered and reported only once. The
    // bars on both sides keep one name from matching inside a longer one.
    if (!key && badKeys_.find("|" + name + "|") == std::string::npos) {
        badKeys_ += "|" + name + "|";
        Log::warning(shown() + ": " + field + " \"" + name +
                     "\" is no key name (Up, Down, Left, Right, a letter, a digit...); "
                     "that key does nothing");
    }
    return key;
}

// Only reports: the fields keep their bad values, and travel() and step() put in the replacement
// wherever they read them. A dead zone of 2 is used as 0.95, while NaN is used as 0.1.
void ScreenJoystick::checkData(JoystickModule& module) {
    if (!(std::isfinite(radius) && radius > 0)) {
        Log::warning(shown() + ": radius must be above 0, got " + shownNumber(radius) +
                     "; it uses " + shownNumber(kFallbackRadius));
    }
    if (!(std::isfinite(deadZone) && deadZone >= 0 && deadZone <= kMaxDeadZone)) {
        const float used =
            std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, kMaxDeadZone) : kFallbackDeadZone;
        Log::warning(shown() + ": deadZone must be from 0 to " + shownNumber(kMaxDeadZone) +
                     ", got " + shownNumber(deadZone) + "; it uses " + shownNumber(used));
    }
    keyFrom(keyUp, "keyUp");
    keyFrom(keyDown, "keyDown");
    keyFrom(keyLeft, "keyLeft");
    keyFrom(keyRight, "keyRight");
    if (object().getComponentInParent<Canvas>() == nullptr) {
        Log::warning(shown() + ": it is not under a Canvas, so no finger can reach it");
    }
    checkNames(module);
}

// The plain stick has no names to check, so this step of checkData() is empty here.
void ScreenJoystick::checkNames(JoystickModule&) {}

void ScreenJoystick::onEnable() {
    JoystickModule* module = engine().module<JoystickModule>();
    if (module == nullptr) {
        if (!checked_) {
            checked_ = true;
            Log::warning(shown() +
                         ": no joystick module runs (installPlatformModules adds it); "
                         "it stays still");
        }
        return;
    }
    // `checked_` outlives disabling, so switching the stick off and on does not repeat the
    // warnings.
    if (!checked_) {
        checked_ = true;
        checkData(*module);
    }
    module->add(*this);
}

void ScreenJoystick::onDisable() {
    // Remembered before the reset clears it. moveEnded() comes last, so a listener that reads the
    // stick from there finds it centred and already out of the module.
    const bool wasMoving = wasEngaged_;
    finger_.reset();
    source_ = JoystickSource::None;
    value_ = knob_ = keyValue_ = glm::vec2(0);
    wasEngaged_ = false;
    if (JoystickModule* module = engine().module<JoystickModule>()) {
        module->remove(*this);
    }
    // Whoever listens must not keep a stick that is no longer there pushed.
    if (wasMoving) {
        moveEnded();
    }
}

void ScreenJoystick::step(const Input& input, float unscaledDelta) {
    const glm::bvec2 used = axesUsed();
    auto mask = [&](glm::vec2 v) { return glm::vec2(used.x ? v.x : 0, used.y ? v.y : 0); };
    const float dz =
        std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, kMaxDeadZone) : kFallbackDeadZone;

    // Keys ease toward where they point even while something else moves the stick, so their
    // value is ready the moment they are all that is left.
    glm::vec2 dir(0);
    // Kept apart from `dir` because opposite keys cancel to zero: with left and right both held
    // the stick is centred, yet the keys still count as its source.
    bool anyKey = false;
    auto press = [&](const std::string& name, const char* field, glm::vec2 d) {
        std::optional<Key> k = keyFrom(name, field);
        if (k && input.getKey(*k)) {
            dir += d;
            anyKey = true;
        }
    };
    press(keyUp, "keyUp", {0, 1});
    press(keyDown, "keyDown", {0, -1});
    press(keyLeft, "keyLeft", {-1, 0});
    press(keyRight, "keyRight", {1, 0});
    // The mask has to come before the circle. On a stick that uses only x, up and right together
    // then give a full 1; the other way round the diagonal would be cut to 0.71 first.
    dir = insideUnitCircle(mask(dir));
    if (std::isfinite(keyResponse) && keyResponse > 0) {
        // The response is in stick lengths per second: 5 with a 0.02 s step moves the value by
        // 0.1. A negative time step counts as none.
        keyValue_ = towards(keyValue_, dir, keyResponse * std::max(unscaledDelta, 0.0f));
    } else {
        keyValue_ = dir;
    }

    glm::vec2 pad(0);
    if (gamepadStick != JoystickGamepadStick::None) {
        pad = insideUnitCircle(mask(input.gamepadStick(gamepadStick == JoystickGamepadStick::Left
                                                           ? GamepadStick::Left
                                                           : GamepadStick::Right)));
    }

    if (scriptHold_) {
        // Script values skip the dead zone, so a small hold such as 0.05 gets through.
        value_ = mask(*scriptHold_);
        knob_ = insideUnitCircle(value_);
        source_ = JoystickSource::Script;
    } else if (finger_) {
        // The knob shows the finger's true place and only the value has the dead zone taken out.
        // With a radius of 100 and a dead zone of 0.1, a finger 50 to the right draws the knob at
        // 0.5 and reads about 0.44.
        knob_ = insideUnitCircle(mask((fingerAt_ - baseCentre()) / travel()));
        value_ = withDeadZone(knob_, dz);
        source_ = JoystickSource::Touch;
    } else if (glm::length(pad) > dz) {
        knob_ = pad;
        value_ = withDeadZone(pad, dz);
        source_ = JoystickSource::Gamepad;
        // The window also turns the left stick into arrow keys: when the stick comes home, keys
        // still held ease on from where the stick was, not from wherever they ran to meanwhile.
        keyValue_ = anyKey ? value_ : glm::vec2(0);
    } else if (anyKey || keyValue_ != glm::vec2(0)) {
        // After the last key is let go this branch goes on until the value has eased home. The
        // exact comparison with zero works because towards() returns the target itself on arrival.
        knob_ = value_ = keyValue_;
        source_ = JoystickSource::Keys;
    } else {
        knob_ = value_ = glm::vec2(0);
        source_ = JoystickSource::None;
    }
}

void ScreenJoystick::onGui(Gui& gui) {
    UiModule* ui = engine().module<UiModule>();
    // Without a UI module the scale is worked out from the screen size alone, so the stick can
    // still be drawn.
    const CanvasScaler s = ui ? ui->scaler() : CanvasScaler(engine().input().screenSize());
    auto toGui = [&](glm::vec2 canvas) { return s.screenToGui(s.canvasToScreen(canvas)); };
    const float k = s.scale();
    const float r = travel() * k;
    const float fade = engaged() ? 1.0f : 0.7f;
    const glm::vec2 c = toGui(baseCentre());
    const glm::vec2 knob = toGui(knobCentre());
    // The knob's size is a share of the rim's radius, held between 0.1 and 1.
    const float knobRadius =
        r * (std::isfinite(knobSize) ? std::clamp(knobSize, 0.1f, 1.0f) : 0.42f);

    gui.setLayer(&object());
    gui.circle(c, r, faded(baseColor, fade));
    gui.circle(c, r, faded(rimColor, fade), std::max(5 * k, 1.0f));
    // A faint guide halfway out, so the player can judge how far they push.
    gui.circle(c, r * 0.55f, faded(rimColor, fade * 0.35f), std::max(2 * k, 1.0f));
    gui.circle(knob, knobRadius * 1.12f, glm::vec4(0, 0, 0, 0.22f * fade));
    gui.circle(knob, knobRadius, faded(knobColor, fade));
    gui.circle(knob, knobRadius, glm::vec4(1, 1, 1, 0.8f * fade), std::max(3 * k, 1.0f));
    // Reset so that later drawing through the same Gui does not land on this stick's layer.
    gui.setLayer(nullptr);
}

void ScreenJoystick::describe(TypeInfo<ScreenJoystick>& t) {
    // Only settings are listed; the live value, source and finger stay out of the described
    // fields.
    t.field("radius", &ScreenJoystick::radius)
        .field("deadZone", &ScreenJoystick::deadZone)
        .field("floating", &ScreenJoystick::floating)
        .field("keyUp", &ScreenJoystick::keyUp)
        .field("keyDown", &ScreenJoystick::keyDown)
        .field("keyLeft", &ScreenJoystick::keyLeft)
        .field("keyRight", &ScreenJoystick::keyRight)
        .field("keyResponse", &ScreenJoystick::keyResponse)
        .field("gamepadStick", &ScreenJoystick::gamepadStick)
        .field("baseColor", &ScreenJoystick::baseColor)
        .field("rimColor", &ScreenJoystick::rimColor)
        .field("knobColor", &ScreenJoystick::knobColor)
        .field("knobSize", &ScreenJoystick::knobSize);
}

}  // namespace platform
