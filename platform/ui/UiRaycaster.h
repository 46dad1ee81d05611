#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace platform {

class Button;
class Canvas;
class PressBinding;
class SceneObject;
class World;

/// What a point on the canvas lands on.
struct UiHit {
    /// The topmost raycast target under the point (an Image or Text with raycastTarget set, or
    /// a Button's own object); nullptr when the point reaches the game below.
    SceneObject* target = nullptr;
    /// The control that target belongs to: the nearest enabled Button or PressBinding on it or
    /// above it inside its canvas, in `button` or `press`; both nullptr for a plain graphic,
    /// which blocks the press.
    Button* button = nullptr;
    PressBinding* press = nullptr;
    Canvas* canvas = nullptr;

    /// Whether a press here starts on a button that can click.
    bool pressable() const;
    /// Whether a finger here holds a press control down.
    bool holdable() const;
};

/// The stacking of interface objects, shared by the hit test and the renderer: canvases by
/// sort order, and inside a canvas, hierarchy pre-order (what comes later is drawn over what
/// came before).
class UiRaycaster {
public:
    /// Active, enabled canvases, bottom first.
    static std::vector<Canvas*> canvasesInDrawOrder(const World& world);
    /// The active objects of one canvas in draw order, the canvas object first. Objects that
    /// are being destroyed and nested canvases (with everything under them) are left out.
    static std::vector<SceneObject*> drawList(const Canvas& canvas);
    /// The topmost target under `canvasPoint` over every canvas. Points off the canvas (in the
    /// letter-box bars) hit nothing.
    static UiHit raycast(const World& world, glm::vec2 canvasPoint);
    /// Whether an object catches presses on its rectangle.
    static bool isRaycastTarget(const SceneObject& object);
};

}  // namespace platform
