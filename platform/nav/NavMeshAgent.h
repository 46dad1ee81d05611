#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace platform {

class NavigationModule;

/// Walks its object over the scene's navigation mesh in the crowd of the scene's agents: it
/// plans a path to its destination, steers around walls and (with `avoidance`) other agents,
/// and moves and turns its object's node every physics step. The node's pivot stands
/// `baseOffset` above the mesh.
///
///     {"type": "NavMeshAgent", "speed": 3.5, "acceleration": 8, "stoppingDistance": 0.5}
///
/// A disabled agent (or one on an inactive object) leaves the crowd and stays where it is;
/// enabled again, it rejoins where it stands and goes on to its destination. An agent placed
/// off the mesh says so once and waits until it is placed on the mesh (warp, or a move of its
/// node). Moving the node by hand counts as a warp. Without a mesh an agent keeps still.
class NavMeshAgent : public Component {
public:
    /// Top speed, metres per second.
    float speed = 3.5f;
    /// How fast the node turns toward where the agent is heading, degrees per second; 0 leaves
    /// the node's rotation alone.
    float angularSpeed = 360.0f;
    /// How fast the agent speeds up and slows down, metres per second squared.
    float acceleration = 8.0f;
    /// The agent stops once its path to the destination is this short, in metres.
    float stoppingDistance = 0.0f;
    /// Slows down ahead of the stop so as not to overshoot it.
    bool autoBraking = true;
    float radius = 0.4f;
    float height = 1.8f;
    /// Height of the node's pivot above the mesh surface.
    float baseOffset = 0.0f;
    /// Steers around other agents and keeps apart from them; off, it walks straight through
    /// them (others still make way for it).
    bool avoidance = true;
    /// How hard avoidance looks for a way through: 0 (cheapest) to 3 (best).
    int avoidanceQuality = 1;
    /// Keeps the agent still without dropping its destination; cleared, it walks on.
    bool isStopped = false;

    /// Plans a path to `target` (moved onto the mesh when it lies a little off it). Returns false
    /// when the agent cannot plan now (no mesh, off the mesh, target far from the mesh); the
    /// destination is kept and tried again when the agent (re)joins the mesh.
    bool setDestination(const glm::vec3& target);
    /// The destination as last set.
    const glm::vec3& destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    /// Drops the destination; the agent comes to a halt.
    void resetPath();
    /// Length of the path still to walk; the straight distance while the agent has no path.
    float remainingDistance() const;
    /// Current velocity on the mesh (zero outside the crowd).
    glm::vec3 velocity() const;
    /// Puts the agent (and its node) at the point of the mesh nearest `position`, stopping its
    /// motion; it then heads on to its destination. False when no mesh is near: the node moves
    /// there all the same and the agent waits off the mesh.
    bool warp(const glm::vec3& position);
    /// Whether the agent holds a planned path to its destination.
    bool hasPath() const;
    /// Whether a path to the destination is being planned.
    bool pathPending() const;
    /// Whether the agent stands on the mesh, in the crowd.
    bool isOnNavMesh() const { return slot_ >= 0; }

    ~NavMeshAgent() override;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void describe(TypeInfo<NavMeshAgent>& t);

private:
    friend class NavigationModule;

    NavigationModule* module() const;

    // Kept by the navigation module.
    int slot_ = -1;  // index in the crowd; -1 outside it
    bool registered_ = false;
    bool hasDestination_ = false;
    glm::vec3 destination_{0};
    bool arrived_ = false;
    glm::vec3 plannedFor_{0};  // the destination the crowd's current path was planned for
    bool stoppedApplied_ = false;
    bool offMesh_ = false;  // said so; waits to be placed on the mesh
    glm::vec3 offMeshAt_{0};
    bool hasWritten_ = false;
    glm::vec3 written_{0};  // where the module last put the node
    bool badValuesReported_ = false;
    bool badDestinationReported_ = false;
    glm::vec3 badDestination_{0};
};

}  // namespace platform
