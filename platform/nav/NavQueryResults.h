#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace platform {

enum class NavPathStatus {
    /// No path: an end is not near the mesh, or there is no mesh.
    None,
    /// The goal cannot be reached; the path ends at the reachable point nearest to it.
    Partial,
    Complete,
};

/// A path along the navigation mesh as the corner points an agent walks through, the start
/// first and the end (on the mesh) last.
struct NavPath {
    NavPathStatus status = NavPathStatus::None;
    std::vector<glm::vec3> corners;

    /// Length along the corners.
    float length() const {
        float sum = 0;
        for (std::size_t i = 1; i < corners.size(); ++i) {
            sum += glm::distance(corners[i - 1], corners[i]);
        }
        return sum;
    }
};

/// A straight walk along the mesh surface from one point toward another.
struct NavRaycastHit {
    /// Whether the start lies on the mesh at all; nothing else holds when it does not.
    bool started = false;
    /// Whether a wall (the mesh's edge) stops the walk before the end point.
    bool blocked = false;
    /// Where the walk stops: on the wall, or at the end point (on the mesh).
    glm::vec3 point{0};
    /// The wall's normal, pointing back toward the start (zero when not blocked).
    glm::vec3 normal{0};
    /// Distance walked, in metres.
    float distance = 0;
};

}  // namespace platform
