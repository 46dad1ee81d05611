#pragma once

#include <string>

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

/// What a camera clears before it draws: everything to its clear colour, only the depth (to draw
/// over the cameras before it), or nothing.
enum class CameraClear : int { SolidColor, DepthOnly, Nothing };

/// A ray into the world, from a camera through a screen point.
struct CameraRay {
    glm::vec3 origin{0};
    glm::vec3 direction{0, 0, 1};
};

/// A view into the world. Every enabled camera on an active object draws each frame, in order of
/// `depth` (lowest first; equal depths in the order the cameras joined the world), into its part
/// of the window or, with `targetTexture`, into a texture of that name that interface images and
/// materials can show (the minimap). It looks along its node's forward (+Z), up is +Y.
///
/// Scene file:
///
///     {"type": "Camera", "fieldOfView": 60, "nearClip": 0.3, "farClip": 1000, "depth": 0,
///      "clearFlags": "SolidColor", "clearColor": [0.19, 0.3, 0.47, 1]}
///     {"type": "Camera", "orthographic": true, "orthographicSize": 40, "depth": -1,
///      "targetTexture": "minimap", "targetWidth": 256, "targetHeight": 256}
///
/// Only data lives here: a headless run loads and runs cameras without any GL.
class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    float depth = 0;
    bool orthographic = false;
    /// Half the height of the view, in world units, for an orthographic camera.
    float orthographicSize = 5;
    CameraClear clearFlags = CameraClear::SolidColor;
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1};
    /// The part of the window it draws into, as fractions: x, y (from the bottom left), width,
    /// height. Ignored with a target texture.
    glm::vec4 viewportRect{0, 0, 1, 1};
    /// Draws into the texture of this name instead of the window.
    std::string targetTexture;
    int targetWidth = 512;
    int targetHeight = 512;

    /// World to view space, in GL's convention (the camera looks down -Z there).
    glm::mat4 viewMatrix() const;
    /// View to clip space for an output of width / height `aspect`.
    glm::mat4 projectionMatrix(float aspect) const;
    /// Where it draws, in pixels of a screen of `screen` size (or of its target texture):
    /// x, y from the bottom left, width, height.
    glm::ivec4 pixelRect(glm::ivec2 screen) const;
    /// A world point in screen pixels (origin bottom left); z is the distance in front of the
    /// camera (negative behind it).
    glm::vec3 worldToScreenPoint(const glm::vec3& world, glm::ivec2 screen) const;
    /// The ray through a screen pixel (origin bottom left), starting on the near plane.
    CameraRay screenPointToRay(glm::vec2 screenPoint, glm::ivec2 screen) const;

    /// The enabled camera on the first active object tagged "MainCamera"; nullptr without one.
    static Camera* main();

    static void describe(TypeInfo<Camera>& t);
};

}  // namespace platform
