#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/physics/PhysicsLayers.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;

/// Physics queries and settings for game code, on the running engine's physics module. Without
/// a physics module every query finds nothing.
///
/// `layers` is a mask of the layers to look at; left out, a query sees the default query layers
/// of content/physics/layers.json (every layer but the ones under "queriesSkip"). Queries see
/// the world as the last physics step left it, plus what moved or appeared since (bodies spawned
/// this frame, characters that moved); they never allocate for a single hit.
class Physics {
public:
    /// The closest hit along a ray of `maxDistance` metres; `hit` may be null.
    static bool raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        RaycastHit* hit = nullptr, std::optional<LayerMask> layers = {},
                        QueryTriggers triggers = QueryTriggers::useGlobal);
    /// Every collider along the ray, nearest first.
    static std::vector<RaycastHit> raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance,
                                              std::optional<LayerMask> layers = {},
                                              QueryTriggers triggers = QueryTriggers::useGlobal);
    /// The first thing a sphere of `radius` touches when swept from `origin`.
    static bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                           float maxDistance, RaycastHit* hit = nullptr,
                           std::optional<LayerMask> layers = {},
                           QueryTriggers triggers = QueryTriggers::useGlobal);
    /// Every collider that overlaps the sphere, in the order they joined the world.
    static std::vector<Collider*> overlapSphere(const glm::vec3& center, float radius,
                                                std::optional<LayerMask> layers = {},
                                                QueryTriggers triggers = QueryTriggers::useGlobal);

    /// The mask of the named layers; an unknown name is reported and left out.
    static LayerMask layerMask(std::initializer_list<std::string_view> names);
    /// The index of a layer, or -1.
    static int layerIndex(std::string_view name);
    /// What queries see when they name no layers.
    static LayerMask defaultQueryLayers();

    static glm::vec3 gravity();
    static void setGravity(const glm::vec3& gravity);
};

}  // namespace platform
