#pragma once

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/RenderModule.h"

namespace platform {

/// What the keys of a replay window ask for, apart from SDL.
enum class ReplayKey {
    Pause,       // Space or P
    Slower,      // - or [
    Faster,      // + or ]
    Speed1,      // 1: half speed
    Speed2,      // 2: as recorded
    Speed3,      // 3: twice
    Speed4,      // 4: four times
    StepFrame,   // . (while paused): one frame on
    FreeCamera,  // C: take the free camera out or put it away
    Forward,     // W (free camera)
    Back,        // S
    Left,        // A
    Right,       // D
    Up,          // E
    Down,        // Q
    Fast,        // Shift: fly faster
};

/// The state of a replay window's controls: pause, speed (0.5x, 1x, 2x, 4x) and a free camera
/// that flies with W A S D (Q and E down and up, Shift faster) and looks around with the mouse
/// held down. The free camera is a view only (the renderer's view override): it changes nothing
/// in play. Pure logic, so it is tested without a window.
class ReplayControls {
public:
    static constexpr double kSpeeds[4] = {0.5, 1, 2, 4};
    /// Metres a second the free camera flies (four times that with Shift).
    static constexpr float kFlySpeed = 12;
    /// Degrees the view turns per pixel the mouse is dragged.
    static constexpr float kTurnPerPixel = 0.2f;

    /// `cameraPose`: where the game's camera is now, where the free camera starts from.
    void keyDown(ReplayKey key, const ViewPose& cameraPose = {});
    void keyUp(ReplayKey key);
    /// The mouse moved by `pixels` (x right, y down) with a button held.
    void drag(glm::vec2 pixels);
    /// Moves the free camera by the keys held for `seconds` of real time; true when it moved.
    bool fly(double seconds);

    bool paused() const { return paused_; }
    double speed() const { return kSpeeds[speed_]; }
    bool freeCamera() const { return free_; }
    /// The free camera's view (meaningful while freeCamera()).
    ViewPose pose() const;
    /// A frame step was asked for while paused; true once per request.
    bool takeStep();
    /// Real seconds one recorded frame of `delta` seconds takes to show at this speed.
    double realTimeFor(double delta) const { return delta / speed(); }
    /// "1x", "paused, 2x, free camera", for the window's title.
    std::string status() const;

private:
    enum Held { kForward, kBack, kLeft, kRight, kUp, kDown, kFast, kHeldCount };
    static int heldIndex(ReplayKey key);

    bool paused_ = false;
    int speed_ = 1;
    bool free_ = false;
    bool step_ = false;
    bool held_[kHeldCount] = {};
    glm::vec3 position_{0};
    float yaw_ = 0;    // degrees about +Y; 0 looks along +Z
    float pitch_ = 0;  // degrees; positive looks down
};

}  // namespace platform
