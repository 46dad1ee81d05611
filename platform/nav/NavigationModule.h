#pragma once

#include <memory>
#include <optional>

#include <glm/glm.hpp>

#include "platform/core/EngineModule.h"
#include "platform/nav/NavQueryResults.h"

namespace platform {

class Engine;
class NavMeshAgent;
class NavSceneBaker;

/// Navigation for the current scene: the Detour mesh that scene preparation baked (or read from
/// the cache in the data folder's navcache/), the queries game code asks of it, and the crowd
/// that moves the scene's NavMeshAgents. The crowd steps with physics (every 0.02 s of game
/// time) so that the same inputs move agents the same way on every run.
///
///     auto* nav = engine().module<NavigationModule>();
///     if (auto p = nav->samplePosition(spot, 2.0f)) { ... }
///     NavPath path = nav->findPath(from, to);
class NavigationModule : public EngineModule {
public:
    explicit NavigationModule(Engine& engine);
    ~NavigationModule() override;

    /// Whether the current scene has a navigation mesh.
    bool hasNavMesh() const;
    /// Polygons, vertices and tiles of the current mesh (0 without one).
    int polygonCount() const;
    int vertexCount() const;
    int tileCount() const;
    /// Whether the current mesh came from the disk cache rather than a bake.
    bool meshFromCache() const;

    /// The point on the mesh nearest `point`, if one lies within `maxDistance` metres.
    std::optional<glm::vec3> samplePosition(const glm::vec3& point, float maxDistance) const;
    /// The shortest walk from `from` to `to` (each first moved onto the mesh, within 2 m across
    /// and 4 m up or down) as corner points.
    NavPath findPath(const glm::vec3& from, const glm::vec3& to) const;
    /// Walks straight along the mesh from `from` toward `to` and reports the first wall.
    NavRaycastHit raycast(const glm::vec3& from, const glm::vec3& to) const;

    /// How many agents are in the crowd now.
    int activeAgentCount() const;

    void fixedStep(Engine& engine) override;
    void sceneUnloading(Engine& engine) override;
    void sceneLoaded(Engine& engine) override;
    void objectTeleported(Engine& engine, SceneObject& object) override;

    /// The loading thread's side (benchmarks and tools bake through it too).
    NavSceneBaker& baker();

private:
    friend class NavMeshAgent;

    void addAgent(NavMeshAgent& agent);
    void removeAgent(NavMeshAgent& agent);
    bool planAgent(NavMeshAgent& agent);
    void haltAgent(NavMeshAgent& agent);
    bool warpAgent(NavMeshAgent& agent, const glm::vec3& position);
    float agentRemainingDistance(const NavMeshAgent& agent) const;
    glm::vec3 agentVelocity(const NavMeshAgent& agent) const;
    bool agentHasPath(const NavMeshAgent& agent) const;
    bool agentPathPending(const NavMeshAgent& agent) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
