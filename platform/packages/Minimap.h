#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Camera;
class MinimapMarker;

enum class MinimapShape : int { Circle, RoundedSquare };

/// The minimap on the interface: what an overhead camera sees, in a round (or rounded-square)
/// frame filling its object's rectangle, with every shown MinimapMarker where the camera sees
/// its object and an arrow for the player. Whatever moves or turns the camera (a follow
/// component) moves and turns the markers with it, since they are placed through the camera.
///
///     {"name": "Minimap", "components": [
///         {"type": "RectPlacement", "anchorMin": [1, 1], "anchorMax": [1, 1],
///          "pivot": [1, 1], "position": [-40, -40], "size": [320, 320]},
///         {"type": "Minimap", "camera": {"ref": "MinimapCamera"}, "shape": "Circle"}]}
///
/// A camera without a target texture is given one, so it draws into the map rather than over
/// the window. Markers that do not fit inside the frame are left out, or wait on its rim when
/// they are pinned to the edge. Everything here is data as well as drawing: a headless run (a
/// test) asks where each marker is.
class Minimap : public Component {
public:
    /// The overhead camera (orthographic, looking down, is the usual kind).
    Ref<Camera> camera;
    MinimapShape shape = MinimapShape::Circle;
    /// RoundedSquare corners, in canvas pixels.
    float cornerRadius = 28;
    /// The frame's rim, in canvas pixels, drawn over the picture's edge; markers stay inside it.
    float borderWidth = 6;
    glm::vec4 borderColor{1, 1, 1, 0.9f};
    /// Under the picture: what shows before the camera has drawn.
    glm::vec4 backgroundColor{0.09f, 0.11f, 0.13f, 0.85f};
    /// Whose arrow is drawn; empty: the first active object tagged "Player".
    Ref<SceneObject> player;
    bool showPlayer = true;
    glm::vec4 playerColor{1, 0.84f, 0.2f, 1};
    /// The arrow's length, in canvas pixels.
    float playerSize = 40;

    /// A marker as the map shows it now. `marker` is valid until objects change.
    struct Blip {
        MinimapMarker* marker = nullptr;
        /// Its centre, in canvas pixels.
        glm::vec2 position{0};
        /// It lies off the map and waits on the rim.
        bool pinned = false;
    };
    /// The player's arrow: where (canvas pixels) and which way (a unit vector, y up).
    struct Arrow {
        glm::vec2 position{0};
        glm::vec2 heading{0, 1};
    };

    /// The area the picture fills, in canvas pixels: the largest square in the rectangle for a
    /// circle, the rectangle itself for a rounded square.
    UiRect pictureRect() const;
    /// Where a world point falls on the picture, in canvas pixels, inside the frame or not;
    /// nullopt without a camera or for a point behind a perspective camera.
    std::optional<glm::vec2> mapPoint(const glm::vec3& world) const;
    /// Every marker on the map now, in the order they were enabled.
    std::vector<Blip> blips() const;
    /// Where `marker` is drawn now; nullopt when it is not on the map.
    std::optional<Blip> blipOf(const MinimapMarker& marker) const;
    /// The player's arrow (at the centre, pointing up, when there is no player); nullopt when
    /// it is not shown.
    std::optional<Arrow> playerArrow() const;

    /// Checks its data (one line for each thing wrong) when it first runs, so a camera set from
    /// code right after the component was added counts.
    void start() override;
    void onGui(Gui& gui) override;

    static void describe(TypeInfo<Minimap>& t);

private:
    struct Placed {
        glm::vec2 position{0};
        bool inside = false;
        bool pinned = false;
    };
    // Where something of half size `half` sits: inside, on the rim along its direction (when
    // `pin`), or nowhere.
    std::optional<Placed> place(const glm::vec3& world, float half, bool pin) const;
    glm::vec4 crop() const;
    bool fits(glm::vec2 p, float half) const;
    glm::vec2 rimPoint(glm::vec2 direction, float half) const;
    SceneObject* playerObject() const;

    mutable Ref<SceneObject> foundPlayer_;
};

}  // namespace platform
