/*
 * Turns a camera's settings and its node's placement into view and projection matrices, and
 * converts points between the world and the screen. Both conversions take the aspect from
 * pixelRect and multiply the same two matrices, one way forwards and the other inverted, so they
 * agree on the rectangle drawn into. Settings out of range are clamped where they are used, and
 * the stored fields stay as set.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace platform {

glm::mat4 Camera::viewMatrix() const {
    // The node's frame has forward +Z; GL's eye space looks down -Z, hence the flip of Z.
    glm::mat4 world =
        glm::translate(glm::mat4(1), node().position()) * glm::mat4_cast(node().rotation());
    // The flip comes last, after the world has moved into the node's frame: with the node unturned
    // at the origin, (0, 0, 5) ahead becomes (0, 0, -5).
    return glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        aspect = 1;
    }
    float n = std::max(nearClip, 1e-4f);
    // The far plane must lie beyond the near one or the projection divides by zero: near 0.3 with
    // far 0.1 gives 0.3003.
    float f = std::max(farClip, n * 1.001f);
    if (orthographic) {
        float h = std::max(orthographicSize, 1e-4f);
        return glm::ortho(-h * aspect, h * aspect, -h, h, n, f);
    }
    float fov = std::clamp(fieldOfView, 0.1f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, n, f);
}

glm::ivec4 Camera::pixelRect(glm::ivec2 screen) const {
    if (!targetTexture.empty()) {
        return {0, 0, std::max(targetWidth, 1), std::max(targetHeight, 1)};
    }
    glm::vec4 r = glm::clamp(viewportRect, glm::vec4(0), glm::vec4(1));
    int x = static_cast<int>(std::lround(r.x * screen.x));
    int y = static_cast<int>(std::lround(r.y * screen.y));
    // Cut to what is left of the screen: x 0.75 with width 0.5 on 800 pixels gives 200, not 400.
    int w = static_cast<int>(std::lround(std::min(r.z, 1.0f - r.x) * screen.x));
    int h = static_cast<int>(std::lround(std::min(r.w, 1.0f - r.y) * screen.y));
    return {x, y, std::max(w, 1), std::max(h, 1)};
}

glm::vec3 Camera::worldToScreenPoint(const glm::vec3& world, glm::ivec2 screen) const {
    glm::ivec4 rect = pixelRect(screen);
    glm::mat4 vp = projectionMatrix(static_cast<float>(rect.z) / rect.w) * viewMatrix();
    glm::vec4 clip = vp * glm::vec4(world, 1);
    float distance = glm::dot(world - node().position(), node().forward());
    // For a perspective camera w is the depth, so a point level with the camera has no place on
    // the screen.
    if (std::abs(clip.w) < 1e-12f) {
        return {0, 0, distance};
    }
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {rect.x + (ndc.x * 0.5f + 0.5f) * rect.z, rect.y + (ndc.y * 0.5f + 0.5f) * rect.w,
            distance};
}

CameraRay Camera::screenPointToRay(glm::vec2 screenPoint, glm::ivec2 screen) const {
    glm::ivec4 rect = pixelRect(screen);
    glm::mat4 inv =
        glm::inverse(projectionMatrix(static_cast<float>(rect.z) / rect.w) * viewMatrix());
    // Undoes the mapping of worldToScreenPoint: the rectangle's left edge becomes -1, its right
    // edge 1.
    glm::vec2 ndc((screenPoint.x - rect.x) / rect.z * 2 - 1,
                  (screenPoint.y - rect.y) / rect.w * 2 - 1);
    glm::vec4 nearPoint = inv * glm::vec4(ndc, -1, 1);
    glm::vec4 farPoint = inv * glm::vec4(ndc, 1, 1);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    glm::vec3 d = b - a;
    float len = glm::length(d);
    return {a, len > 0 ? d / len : node().forward()};
}

Camera* Camera::main() {
    Engine* e = Engine::tryCurrent();
    if (e == nullptr) {
        return nullptr;
    }
    for (SceneObject* o : e->world().findObjectsWithTag("MainCamera")) {
        for (Camera* c : o->getComponents<Camera>()) {
            if (c->isActiveAndEnabled()) {
                return c;
            }
        }
    }
    return nullptr;
}

void Camera::describe(TypeInfo<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("depth", &Camera::depth)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("clearColor", &Camera::clearColor)
        .field("viewportRect", &Camera::viewportRect)
        .field("targetTexture", &Camera::targetTexture)
        .field("targetWidth", &Camera::targetWidth)
        .field("targetHeight", &Camera::targetHeight);
}

}  // namespace platform
