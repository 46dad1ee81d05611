/*
 * Forwards static physics calls from game code to the physics module of the current engine, which
 * is looked up again on each call. Without a module the casts report no hit, the lists come back
 * empty and setting gravity does nothing, while the layer helpers answer as if the table held the
 * single layer "Default" at index 0. The list queries own the vector they return; the module
 * appends its results to it.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsModule.h"

namespace platform {

bool Physics::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      RaycastHit* hit, std::optional<LayerMask> layers, QueryTriggers triggers) {
    PhysicsModule* m = PhysicsModule::find();
    return m != nullptr && m->raycast(origin, direction, maxDistance, hit, layers, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, std::optional<LayerMask> layers,
                                            QueryTriggers triggers) {
    std::vector<RaycastHit> hits;
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->raycastAll(origin, direction, maxDistance, hits, layers, triggers);
    }
    return hits;
}

bool Physics::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                         float maxDistance, RaycastHit* hit, std::optional<LayerMask> layers,
                         QueryTriggers triggers) {
    PhysicsModule* m = PhysicsModule::find();
    return m != nullptr &&
           m->sphereCast(origin, radius, direction, maxDistance, hit, layers, triggers);
}

std::vector<Collider*> Physics::overlapSphere(const glm::vec3& center, float radius,
                                              std::optional<LayerMask> layers,
                                              QueryTriggers triggers) {
    std::vector<Collider*> out;
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->overlapSphere(center, radius, out, layers, triggers);
    }
    return out;
}

LayerMask Physics::layerMask(std::initializer_list<std::string_view> names) {
    PhysicsModule* m = PhysicsModule::find();
    LayerMask mask = 0;
    for (std::string_view n : names) {
        int i = m != nullptr ? m->layers().index(n) : (n == "Default" ? 0 : -1);
        if (i < 0) {
            Log::error("PHYSICS: unknown layer \"" + std::string(n) + "\" in a layer mask" +
                       (m != nullptr ? " (layers: " + m->layers().nameList() + ")" : ""));
            // A name that is skipped leaves the mask as it was, so a list of unknown names gives
            // 0. As a query argument that differs from naming no layers: an empty optional takes
            // the default query layers, a mask of 0 does not.
            continue;
        }
        // With "Default" at index 0 and another layer at index 2, naming both gives 1 | 4 = 5.
        mask |= 1u << i;
    }
    return mask;
}

int Physics::layerIndex(std::string_view name) {
    PhysicsModule* m = PhysicsModule::find();
    return m != nullptr ? m->layers().index(name) : (name == "Default" ? 0 : -1);
}

LayerMask Physics::defaultQueryLayers() {
    PhysicsModule* m = PhysicsModule::find();
    return m != nullptr ? m->layers().queryDefault() : 1u;
}

glm::vec3 Physics::gravity() {
    PhysicsModule* m = PhysicsModule::find();
    return m != nullptr ? m->gravity() : glm::vec3(0, -9.81f, 0);
}

void Physics::setGravity(const glm::vec3& gravity) {
    if (PhysicsModule* m = PhysicsModule::find()) {
        m->setGravity(gravity);
    }
}

}  // namespace platform
