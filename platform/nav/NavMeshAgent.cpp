/*
 * Passes an agent's orders and questions on to the engine's navigation module, which does the
 * planning and moving. The component itself keeps the destination and a few flags; registered_ and
 * slot_ are read here but set by the module, a friend class. Orders such as a new destination or a
 * warp need registered_, while questions about the walk need slot_ >= 0, a place in the crowd.
 * Until onEnable has reached the module, orders change local state only.
 */
#include "platform/nav/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/nav/NavigationModule.h"

namespace platform {
namespace {

// Said once per engine: a headless engine without the navigation module has agents that never
// move, which is a setup mistake worth one line and no more.
const Engine* reportedMissing = nullptr;

}  // namespace

NavMeshAgent::~NavMeshAgent() {
    // The world always disables an agent before it goes; this only guards against an owner
    // that drops a live component some other way.
    if (registered_) {
        // Looked up directly, not through module(), whose warning would ask object() for its path
        // during destruction.
        if (Engine* e = Engine::tryCurrent()) {
            if (NavigationModule* m = e->module<NavigationModule>()) {
                m->removeAgent(*this);
            }
        }
    }
}

NavigationModule* NavMeshAgent::module() const {
    Engine* e = Engine::tryCurrent();
    NavigationModule* m = e ? e->module<NavigationModule>() : nullptr;
    // Having no engine at all is not reported. reportedMissing is only compared, never followed,
    // so it may outlast the engine it points to.
    if (m == nullptr && e != nullptr && reportedMissing != e) {
        reportedMissing = e;
        Log::warning("NAV: no navigation module in this engine; agent \"" + object().path() +
                     "\" and the others stay where they are");
    }
    return m;
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    // Holds only after arrival: a target 0.0005 away from the old one returns here, one 0.01 away
    // plans anew.
    if (hasDestination_ && arrived_ && glm::distance(target, destination_) < 1e-3f) {
        return true;  // already there: asking again every frame must not restart the walk
    }
    // Stored before the module is asked, so the destination stays even when this returns false.
    destination_ = target;
    hasDestination_ = true;
    arrived_ = false;
    NavigationModule* m = registered_ ? module() : nullptr;
    return m != nullptr && m->planAgent(*this);
}

void NavMeshAgent::resetPath() {
    // Cleared whether or not the agent is registered, so a disabled agent drops its destination
    // too.
    hasDestination_ = false;
    arrived_ = false;
    if (NavigationModule* m = registered_ ? module() : nullptr) {
        m->haltAgent(*this);
    }
}

float NavMeshAgent::remainingDistance() const {
    if (!hasDestination_) {
        return 0;
    }
    if (NavigationModule* m = slot_ >= 0 ? module() : nullptr) {
        return m->agentRemainingDistance(*this);
    }
    // The pivot stands baseOffset above the mesh, so that height is taken off first. With
    // baseOffset 1, a node at (0, 1, 0) and a destination at (3, 0, 4) give 5.
    return glm::distance(node().position() - glm::vec3(0, baseOffset, 0), destination_);
}

glm::vec3 NavMeshAgent::velocity() const {
    NavigationModule* m = slot_ >= 0 ? module() : nullptr;
    return m ? m->agentVelocity(*this) : glm::vec3(0);
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    NavigationModule* m = registered_ ? module() : nullptr;
    if (m == nullptr) {
        // Without the module the node is still moved, but nothing ties the point to the mesh,
        // hence false.
        node().setPosition(position);
        return false;
    }
    return m->warpAgent(*this, position);
}

bool NavMeshAgent::hasPath() const {
    NavigationModule* m = slot_ >= 0 ? module() : nullptr;
    return m != nullptr && m->agentHasPath(*this);
}

bool NavMeshAgent::pathPending() const {
    NavigationModule* m = slot_ >= 0 ? module() : nullptr;
    return m != nullptr && m->agentPathPending(*this);
}

void NavMeshAgent::onEnable() {
    // Not guarded by registered_, which is not yet set for a joining agent.
    if (NavigationModule* m = module()) {
        m->addAgent(*this);
    }
}

void NavMeshAgent::onDisable() {
    if (NavigationModule* m = registered_ ? module() : nullptr) {
        m->removeAgent(*this);
    }
}

void NavMeshAgent::onDestroy() {
    onDisable();
}

void NavMeshAgent::describe(TypeInfo<NavMeshAgent>& t) {
    // These strings are the keys scene data uses, so renaming one breaks data that sets it.
    t.field("speed", &NavMeshAgent::speed)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("radius", &NavMeshAgent::radius)
        .field("height", &NavMeshAgent::height)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("avoidance", &NavMeshAgent::avoidance)
        .field("avoidanceQuality", &NavMeshAgent::avoidanceQuality)
        .field("isStopped", &NavMeshAgent::isStopped)
        .operation("ResetPath", &NavMeshAgent::resetPath);
}

}  // namespace platform
