#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/EngineModule.h"
#include "platform/core/Ref.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Gui.h"
#include "platform/ui/NoticeBoard.h"
#include "platform/ui/UiRaycaster.h"

namespace platform {

class Button;
class Component;
class ControlKeys;
class PressBinding;
class World;

/// A click the interface fired, for tests and play scripts.
struct UiClick {
    std::string path;  // the button's object
    std::uint64_t frame = 0;
};

/// The interface in the frame: turns touches and the mouse into button presses at the start of
/// the frame, and runs the immediate-mode pass after the late updates.
///
/// Presses work as on a phone. A press starts when a finger (or the mouse, which acts as one
/// more finger) goes down on an interactable button, and clicks when that same finger lifts over
/// that same button; sliding off and back on before lifting still clicks. One press is followed
/// at a time: while it is held other fingers are ignored, and of the fingers that go down in one
/// frame only the first is considered. A finger that goes down on nothing pressable starts no
/// press and leaves the interface free for the next finger (so a thumb on a joystick does not
/// lock the buttons); of the fingers that go down in one frame, the first that lands on a
/// button takes it. Immediate-mode buttons (as drawn last frame) take a press before any canvas.
///
/// Press controls (PressBinding) follow every finger on its own, besides the one button press:
/// each finger that goes down on one holds it until that finger lifts. Then the keys of
/// ControlKeys work their controls, after the fingers.
class UiModule final : public EngineModule {
public:
    void beginFrame(Engine& engine) override;
    void gui(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;

    /// For the harness: queues a touch down at the centre of the button at `path` and its lift
    /// for the next frame, so the click fires in the second frame from now. Refuses (with
    /// `error` saying why) an object that is missing, inactive, has no enabled Button, is not
    /// interactable, or whose centre is covered by another target (named in the message). A
    /// press control (PressBinding) is tapped the same way: down now, up in the next frame.
    bool press(std::string_view path, std::string& error);
    /// For the harness and the level-playing bot: a new finger goes down on the centre of the
    /// control at `path` (a PressBinding or a Button) in the next frame and stays there until
    /// lift(). Refuses as press() does; returns the finger's id, or nullopt.
    std::optional<int> touchDown(std::string_view path, std::string& error);
    /// That finger lifts in the next frame.
    void lift(int finger);
    /// A touch down now and up in the next frame at a canvas point, through the real hit test.
    void tap(glm::vec2 canvasPoint);

    /// What a canvas point lands on now.
    UiHit hitTest(glm::vec2 canvasPoint) const;
    /// The mapping between the current screen and the canvas.
    CanvasScaler scaler() const;

    const std::vector<UiClick>& clicks() const { return clicks_; }
    void clearClicks() { clicks_.clear(); }
    /// The immediate-mode pass as last run: its items are what the renderer draws.
    const Gui& lastGui() const { return gui_; }
    /// The engine's notice on screen now ("Your progress was restored from ..."); empty when
    /// none is. Notices are drawn on top of everything else of the pass.
    const std::string& notice() const { return notices_.current(); }

    /// Whether a finger could press `control` (a Button or a PressBinding) now: shown, enabled,
    /// interactable, under an enabled canvas, and the topmost target at its centre, with no
    /// immediate-mode button over it.
    bool reachable(const Component& control) const;

private:
    friend class PressBinding;
    friend class ControlKeys;
    enum class Owner { Canvas, Gui };
    struct Press {
        int id = 0;
        Owner owner = Owner::Canvas;
        glm::vec2 start{0};  // screen pixels, bottom left
        glm::vec2 at{0};
        Ref<Button> button;
    };
    struct Contact {
        int id;
        glm::vec2 position;
        bool began;
        bool ended;
        bool canceled;
    };

    static constexpr int kPointerId = -2147483647 - 1;  // the mouse, apart from every finger id
    static constexpr int kHarnessTouchId = 0x7fff0000;  // far above the ids windows hand out
    static constexpr int kHarnessHoldId = 0x7fff0100;   // fingers of touchDown, one each

    std::vector<Contact> contacts(Engine& engine) const;
    void release(Engine& engine, const Contact& contact);
    bool begin(Engine& engine, const Contact& contact);
    void holdControls(Engine& engine, const std::vector<Contact>& list);
    void addPressControl(PressBinding& control);
    void removePressControl(PressBinding& control);
    void addKeyControl(ControlKeys& keys);
    void removeKeyControl(ControlKeys& keys);
    void keyClick(Button& button);
    /// Why a finger could not press `control` on `object` now; empty when it could. Fills
    /// `screen` with the control's centre in screen pixels.
    std::string unreachable(const SceneObject& object, const Component& control,
                            glm::vec2& screen) const;
    Component* controlAt(std::string_view path, std::string& error) const;
    void showPressed(Button* button);
    void queueTouchTap(Engine& engine, glm::vec2 screenPoint);

    std::optional<Press> press_;
    std::optional<glm::vec2> releaseStart_;  // a press of the pass that ended this frame
    std::optional<glm::vec2> releaseAt_;
    std::optional<glm::vec2> hover_;
    glm::vec2 lastPointer_{0};
    bool pointerSeen_ = false;
    bool guiStale_ = true;  // the last pass belongs to a scene that has gone
    Ref<Button> shownPressed_;
    Gui gui_;
    NoticeBoard notices_;
    std::vector<UiClick> clicks_;
    std::vector<Ref<PressBinding>> pressControls_;  // in the order they were enabled
    std::vector<Ref<ControlKeys>> keyControls_;
    int nextHold_ = 0;
    std::vector<std::pair<int, glm::vec2>> harnessFingers_;  // touchDown's, where they went down
};

}  // namespace platform
