/*
 * Moves the scene's agents over its Detour mesh and answers queries on that mesh. Preparation on
 * the loading thread leaves a NavSceneMesh in the scene's extras; sceneLoaded picks it up, builds
 * a crowd over it and joins the agents. Each fixedStep then takes changes from the agents into the
 * crowd (join or sync), updates the crowd, and writes positions and headings back to the nodes. An
 * agent's slot_ ties it to the crowd, with -1 meaning outside. The crowd exists only while the
 * scene has a mesh and must be freed before that mesh is let go.
 */
#include "platform/nav/NavigationModule.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <any>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/nav/NavBaker.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavSceneBaker.h"

namespace platform {
namespace {

constexpr float kStep = float(Time::kFixedDelta);
// Path ends and query starts are moved onto the mesh from this far across and up or down.
const glm::vec3 kQueryHalfExtents(2.0f, 4.0f, 2.0f);
constexpr int kMinCrowd = 64;
constexpr int kCorridorPolys = 255;  // dtCrowd's corridors take fewer than 256
// Polygons left on a cut-short corridor when the agent plans the rest of its way: before the
// crowd would (at 10), so the rest comes at once rather than through the crowd's queue.
constexpr int kReplanAhead = 16;
// An agent counts as arrived this close to its stop; below it the crowd's own slow-down would
// creep on for ever.
constexpr float kArriveSlack = 0.05f;
// Braking plans on a little less than the full deceleration so it never comes up short.
constexpr float kBrakeMargin = 0.9f;
// A node further than this from where the crowd last put it was moved by someone else.
constexpr float kMovedByHand = 1e-3f;

std::string point(const glm::vec3& p) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "(%.2f, %.2f, %.2f)", double(p.x), double(p.y), double(p.z));
    return buf;
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return buf;
}

glm::vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

// Within a box around the agent's feet a little wider than the agent and as tall as it.
glm::vec3 placementExtents(const NavMeshAgent& a) {
    return {a.radius + 1.0f, std::max(2.0f, a.height), a.radius + 1.0f};
}

}  // namespace

// Registered agents stay in `agents` whether or not they are in the crowd; those with slot_ >= 0
// are in it. A non-null crowd implies a non-null mesh(), which is why join, plan and place use
// mesh() unchecked.
struct NavigationModule::Impl {
    explicit Impl(Engine& e) : engine(e) {}

    Engine& engine;
    std::shared_ptr<NavSceneBaker> baker;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<NavSceneMesh> scene;
    // True from sceneUnloading to sceneLoaded; agents registered in that gap are not reported as
    // idle, since the next scene may bring a mesh.
    bool betweenScenes = false;
    bool idleReported = false;
    dtCrowd* crowd = nullptr;
    int capacity = 0;
    std::vector<NavMeshAgent*> agents;  // in the order they joined: the crowd's order
    std::vector<NavMesh::PolyRef> polys;
    std::vector<glm::vec3> corners;

    NavMesh* mesh() const { return scene && scene->mesh ? scene->mesh.get() : nullptr; }

    // Slot numbers mean nothing without their crowd, so every agent goes back to -1. Clearing
    // hasWritten_ keeps a later sync from comparing the node with a position the old crowd wrote.
    void freeCrowd() {
        for (NavMeshAgent* a : agents) {
            a->slot_ = -1;
            a->hasWritten_ = false;
        }
        dtFreeCrowd(crowd);
        crowd = nullptr;
        capacity = 0;
    }

    // Replaces the crowd with an empty one of `size` slots but leaves the agents' slot_ alone, so
    // callers run freeCrowd first and add the agents afterwards. On failure crowd is null, and
    // fixedStep does nothing until a later scene brings a new one.
    bool makeCrowd(int size) {
        dtFreeCrowd(crowd);
        crowd = dtAllocCrowd();
        float maxRadius = 1.0f;
        for (const NavMeshAgent* a : agents) {
            maxRadius = std::max(maxRadius, a->radius);
        }
        if (crowd == nullptr || !crowd->init(size, maxRadius, &mesh()->detour())) {
            Log::error("NAV: out of memory for a crowd of " + std::to_string(size) +
                       " agents; agents stay where they are");
            dtFreeCrowd(crowd);
            crowd = nullptr;
            return false;
        }
        capacity = size;
        // Cheapest to best: how finely the sampled steering looks for a free way.
        const unsigned char divs[4] = {5, 5, 7, 7};
        const unsigned char rings[4] = {2, 2, 2, 3};
        const unsigned char depth[4] = {1, 2, 3, 3};
        for (int i = 0; i < 4; ++i) {
            dtObstacleAvoidanceParams p;
            // Starts from set 0 so that fields not named here keep Detour's values. Set 0 is
            // itself rewritten in the first pass, which does not matter because each pass sets all
            // four changed fields.
            std::memcpy(&p, crowd->getObstacleAvoidanceParams(0), sizeof(p));
            p.velBias = 0.5f;
            p.adaptiveDivs = divs[i];
            p.adaptiveRings = rings[i];
            p.adaptiveDepth = depth[i];
            crowd->setObstacleAvoidanceParams(i, &p);
        }
        return true;
    }

    // Must test the same ranges as sanitize: a value refused only here would take the slow path
    // every step, and one refused only there would reach Detour. NaN and infinity fail isfinite.
    static bool sane(const NavMeshAgent& a) {
        auto atLeastZero = [](float v) { return std::isfinite(v) && v >= 0; };
        return atLeastZero(a.speed) && atLeastZero(a.acceleration) && atLeastZero(a.angularSpeed) &&
               atLeastZero(a.stoppingDistance) && std::isfinite(a.radius) && a.radius > 0 &&
               a.radius <= 50 && std::isfinite(a.height) && a.height > 0 && a.height <= 100 &&
               std::isfinite(a.baseOffset) && a.avoidanceQuality >= 0 && a.avoidanceQuality <= 3;
    }

    // Values from a file or game code that Detour cannot take are replaced, with one line.
    void sanitize(NavMeshAgent& a) {
        if (sane(a)) {
            return;  // every step for every agent: the usual case costs a few comparisons
        }
        std::string bad;
        // Replaces each bad value but describes only the first one found: speed -1 with radius 80
        // becomes 0 and 0.4, with a message about speed alone. The fallback is used, not the
        // nearest limit.
        auto fix = [&](float& v, bool ok, float fallback, const char* field, const char* want) {
            if (!ok) {
                if (bad.empty()) {
                    bad = std::string("\"") + field + "\" must be " + want + ", got " + number(v) +
                          "; using " + number(fallback);
                }
                v = fallback;
            }
        };
        fix(a.speed, std::isfinite(a.speed) && a.speed >= 0, 0, "speed", "at least 0");
        fix(a.acceleration, std::isfinite(a.acceleration) && a.acceleration >= 0, 0, "acceleration",
            "at least 0");
        fix(a.angularSpeed, std::isfinite(a.angularSpeed) && a.angularSpeed >= 0, 0, "angularSpeed",
            "at least 0");
        fix(a.stoppingDistance, std::isfinite(a.stoppingDistance) && a.stoppingDistance >= 0, 0,
            "stoppingDistance", "at least 0");
        fix(a.radius, std::isfinite(a.radius) && a.radius > 0 && a.radius <= 50, 0.4f, "radius",
            "above 0 and at most 50");
        fix(a.height, std::isfinite(a.height) && a.height > 0 && a.height <= 100, 1.8f, "height",
            "above 0 and at most 100");
        fix(a.baseOffset, std::isfinite(a.baseOffset), 0, "baseOffset", "a finite number");
        if (a.avoidanceQuality < 0 || a.avoidanceQuality > 3) {
            if (bad.empty()) {
                bad = "\"avoidanceQuality\" must be 0 to 3, got " +
                      std::to_string(a.avoidanceQuality) + "; using 1";
            }
            a.avoidanceQuality = 1;
        }
        if (!bad.empty() && !a.badValuesReported_) {
            a.badValuesReported_ = true;
            Log::error("NAV: agent \"" + a.object().path() + "\": " + bad);
        }
    }

    dtCrowdAgentParams paramsFor(NavMeshAgent& a, float maxSpeed) {
        sanitize(a);
        dtCrowdAgentParams p;
        std::memset(&p, 0, sizeof(p));
        p.radius = a.radius;
        p.height = a.height;
        p.maxAcceleration = a.acceleration;
        p.maxSpeed = maxSpeed;
        // Without avoidance the agent looks at no neighbours at all, so it neither steers
        // around them nor gets pushed by them.
        p.collisionQueryRange = a.avoidance ? a.radius * 12.0f : 0.01f;
        p.pathOptimizationRange = a.radius * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (a.avoidance) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        }
        p.obstacleAvoidanceType = (unsigned char)a.avoidanceQuality;
        p.queryFilterType = 0;
        return p;
    }

    glm::vec3 feet(const NavMeshAgent& a) const {
        return a.node().position() - glm::vec3(0, a.baseOffset, 0);
    }

    void reportIdle(const NavMeshAgent& a) {
        if (idleReported || betweenScenes) {
            return;
        }
        idleReported = true;
        std::string why =
            scene ? "scene \"" + scene->scene + "\" has no navigation mesh: " + scene->missing
                  : std::string("no scene with a navigation mesh is loaded");
        Log::warning("NAV: " + why + "; agent \"" + a.object().path() +
                     "\" and any others stay where they are");
    }

    // offMeshAt_ takes the node's position rather than `at`, because fixedStep compares it with
    // the node to tell whether the agent has been moved. The flag holds repeated failures down to
    // one line until something clears it.
    void reportOffMesh(NavMeshAgent& a, const glm::vec3& at) {
        if (!a.offMesh_) {
            Log::warning("NAV: agent \"" + a.object().path() + "\" is off the navigation mesh at " +
                         point(at) + "; it waits until it is placed on the mesh");
        }
        a.offMesh_ = true;
        a.offMeshAt_ = a.node().position();
    }

    // Called by join for an agent whose slot_ is still -1, so that agent is not among those
    // carried over and join adds it afterwards. Positions are read before freeCrowd clears the
    // slots. If the larger crowd cannot be made, every agent is left outside.
    void grow() {
        // The crowd cannot grow in place: a bigger one takes every agent where it stands.
        std::vector<std::pair<NavMeshAgent*, glm::vec3>> inside;
        for (NavMeshAgent* a : agents) {
            if (a->slot_ >= 0) {
                inside.emplace_back(a, vec(crowd->getAgent(a->slot_)->npos));
            }
        }
        const int size = capacity * 2;
        freeCrowd();
        if (!makeCrowd(size)) {
            return;
        }
        for (auto& [a, at] : inside) {
            addToCrowd(*a, at);
        }
    }

    // Takes a point already moved onto the mesh, by join or by the old crowd. An agent given a
    // destination before it joined sets out here; a stopped one waits until sync sees isStopped
    // differ from stoppedApplied_.
    void addToCrowd(NavMeshAgent& a, const glm::vec3& onMesh) {
        dtCrowdAgentParams p = paramsFor(a, a.speed);
        int slot = crowd->addAgent(&onMesh.x, &p);
        if (slot < 0) {
            Log::error("NAV: agent \"" + a.object().path() +
                       "\" cannot join the crowd; it stays where it is");
            return;
        }
        a.slot_ = slot;
        a.arrived_ = false;
        a.hasWritten_ = false;
        a.stoppedApplied_ = a.isStopped;
        if (a.hasDestination_ && !a.isStopped) {
            plan(a);
        }
    }

    void join(NavMeshAgent& a) {
        if (crowd == nullptr || a.slot_ >= 0) {
            return;
        }
        const glm::vec3 at = feet(a);
        NavMesh::PolyRef ref = 0;
        glm::vec3 onMesh;
        if (!mesh()->nearest(at, placementExtents(a), ref, onMesh)) {
            reportOffMesh(a, at);
            return;
        }
        a.offMesh_ = false;
        int active = 0;
        for (const NavMeshAgent* other : agents) {
            active += other->slot_ >= 0 ? 1 : 0;
        }
        if (active >= capacity) {
            grow();
            if (crowd == nullptr) {
                return;
            }
        }
        addToCrowd(a, onMesh);
    }

    void leave(NavMeshAgent& a) {
        if (a.slot_ >= 0 && crowd != nullptr) {
            crowd->removeAgent(a.slot_);
        }
        a.slot_ = -1;
        a.hasWritten_ = false;
        a.offMesh_ = false;
    }

    // Gives the agent its path to destination_ within this call. True also covers a stopped agent,
    // whose path waits; false means no slot, no destination, no mesh near the destination or no
    // route. `again` skips the shortcuts for an unchanged or slightly moved target, which is
    // needed when a path was cut short and the destination is still the same.
    bool plan(NavMeshAgent& a, bool again = false) {
        if (crowd == nullptr || a.slot_ < 0 || !a.hasDestination_) {
            return false;
        }
        NavMesh& m = *mesh();
        dtCrowdAgent* ag = crowd->getEditableAgent(a.slot_);
        a.arrived_ = false;
        if (a.isStopped) {
            return true;  // planned when the agent walks on
        }
        if (!again && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            a.plannedFor_ == a.destination_) {
            return true;  // asked again for the same place
        }
        NavMesh::PolyRef endRef = 0;
        glm::vec3 end;
        const glm::vec3 reach(std::max(3.0f, a.radius * 4), std::max(2.0f, a.height),
                              std::max(3.0f, a.radius * 4));
        if (!m.nearest(a.destination_, reach, endRef, end)) {
            // Once per place: game code may ask for the same one every frame.
            if (!a.badDestinationReported_ || a.badDestination_ != a.destination_) {
                Log::warning("NAV: agent \"" + a.object().path() + "\": destination " +
                             point(a.destination_) + " is not near the navigation mesh");
                a.badDestinationReported_ = true;
                a.badDestination_ = a.destination_;
            }
            crowd->resetMoveTarget(a.slot_);
            return false;
        }
        // A target that only slid a little along the mesh (a walker that sets its destination
        // every frame) moves the end of the current path instead of planning a new one.
        if (!again && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
            dtVdist2DSqr(ag->targetPos, &end.x) < 1.0f) {
            if (dtVdistSqr(ag->targetPos, &end.x) < 1e-8f) {
                a.plannedFor_ = a.destination_;
                return true;
            }
            // The corridor's end slides along the mesh and can be held up by a wall, so the result
            // is compared with the wanted end: within 1 cm (1e-4 squared) it is accepted,
            // otherwise a full plan follows.
            if (ag->corridor.moveTargetPosition(&end.x, &m.query(), &m.filter()) &&
                dtVdist2DSqr(ag->corridor.getTarget(), &end.x) < 1e-4f) {
                dtVcopy(ag->targetPos, &end.x);
                ag->targetRef = ag->corridor.getLastPoly();
                a.plannedFor_ = a.destination_;
                return true;
            }
        }
        bool partial = false;
        const glm::vec3 from = vec(ag->npos);
        if (!m.findPolygons(ag->corridor.getFirstPoly(), from, endRef, end, polys, partial)) {
            crowd->resetMoveTarget(a.slot_);
            return false;
        }
        glm::vec3 target = end;
        if (partial) {
            float closest[3];
            if (dtStatusSucceed(
                    m.query().closestPointOnPoly(polys.back(), &end.x, closest, nullptr))) {
                target = vec(closest);
            }
        }
        // What the crowd does when its own path search completes, without waiting in its
        // shared queue: the whole path at once, so every agent starts walking this step.
        // The crowd's corridors hold 256 polygons and Detour copies a longer path past the end;
        // a longer path is cut short, and the crowd plans the rest when the agent nears the cut.
        const int count = std::min(int(polys.size()), kCorridorPolys);
        ag->corridor.setCorridor(&target.x, polys.data(), count);
        ag->boundary.reset();
        ag->partial = partial;
        // The last polygon of the full path, even when the corridor holds fewer. With 400 polygons
        // the corridor ends at the 255th, so getLastPoly differs from targetRef; sync takes that
        // as the sign to plan again once fewer than 16 are left.
        ag->targetRef = polys.back();
        dtVcopy(ag->targetPos, &target.x);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
        a.plannedFor_ = a.destination_;
        return true;
    }

    // Puts an agent that is in the crowd at `at`, or takes it out when no mesh is near. Needs
    // slot_ >= 0, and after a false result slot_ is -1, so callers must not look the agent up
    // again. A node moved by hand keeps its velocity; a teleport or warp drops it.
    bool place(NavMeshAgent& a, const glm::vec3& at, bool keepVelocity) {
        NavMesh::PolyRef ref = 0;
        glm::vec3 onMesh;
        if (!mesh()->nearest(at, placementExtents(a), ref, onMesh)) {
            leave(a);
            a.node().setPosition(at + glm::vec3(0, a.baseOffset, 0));
            // Comes after the node is moved, because reportOffMesh stores the node's position; the
            // other way round, fixedStep would see a move and try to join again at once.
            reportOffMesh(a, at);
            return false;
        }
        dtCrowdAgent* ag = crowd->getEditableAgent(a.slot_);
        ag->corridor.reset(ref, &onMesh.x);
        ag->boundary.reset();
        dtVcopy(ag->npos, &onMesh.x);
        if (!keepVelocity) {
            dtVset(ag->vel, 0, 0, 0);
            dtVset(ag->nvel, 0, 0, 0);
            dtVset(ag->dvel, 0, 0, 0);
        }
        dtVset(ag->disp, 0, 0, 0);
        ag->desiredSpeed = 0;
        // With no corners distanceToEnd gives infinity, so the old path's corners cannot count as
        // an arrival at the new place.
        ag->ncorners = 0;
        ag->nneis = 0;
        ag->topologyOptTime = 0;
        ag->state = DT_CROWDAGENT_STATE_WALKING;
        // Must come before plan: with the old target still valid, plan would take the same
        // destination as already planned and leave the agent with the one-polygon corridor from
        // the reset above.
        crowd->resetMoveTarget(a.slot_);
        a.arrived_ = false;
        a.stoppedApplied_ = a.isStopped;
        if (a.hasDestination_ && !a.isStopped) {
            plan(a);
        }
        a.node().setPosition(onMesh + glm::vec3(0, a.baseOffset, 0));
        // Read back from the node, so that sync does not take this move for one made by game code.
        a.written_ = a.node().position();
        a.hasWritten_ = true;
        return true;
    }

    // Distance along the agent's next corners to the end of its path; infinite while the end
    // is beyond them.
    static float distanceToEnd(const dtCrowdAgent& ag) {
        if (ag.ncorners == 0 || (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
            return INFINITY;
        }
        // Corners 3 m away and then 2 m further on give 5. The vertices lie in one flat array,
        // three floats to a corner.
        float d = dtVdist(ag.npos, &ag.cornerVerts[0]);
        for (int i = 1; i < ag.ncorners; ++i) {
            d += dtVdist(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
        }
        return d;
    }

    // Carries what game code changed since the last step into the crowd ahead of its update: a
    // moved node, isStopped and the fields behind the agent parameters. Arrival and braking are
    // judged here too, on the corners the crowd last worked out.
    void sync(NavMeshAgent& a) {
        if (a.hasWritten_ && glm::distance(a.node().position(), a.written_) > kMovedByHand) {
            // Game code moved the node: the agent goes on from there.
            if (!place(a, feet(a), true)) {
                return;
            }
        }
        const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
        if (a.isStopped != a.stoppedApplied_) {
            a.stoppedApplied_ = a.isStopped;
            if (a.isStopped) {
                crowd->resetMoveTarget(a.slot_);
            } else if (a.hasDestination_) {
                plan(a);
            }
        }
        float maxSpeed = a.speed;
        if (a.hasDestination_ && !a.isStopped) {
            if (a.arrived_) {
                // Pushed well away from where it stopped: walk back.
                const float slack = a.stoppingDistance + a.radius + 0.25f;
                // With stoppingDistance 0.5 and radius 0.4 the slack is 1.15 m, and smaller pushes
                // leave the agent where it is. Height is ignored. plan clears arrived_, so the
                // walk back is a normal walk.
                if (dtVdist2DSqr(ag->npos, &a.destination_.x) > slack * slack) {
                    plan(a);
                }
            } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
                       ag->corridor.getLastPoly() != ag->targetRef &&
                       ag->corridor.getPathCount() < kReplanAhead) {
                plan(a, true);  // near the end of a path that was cut short: the rest
            } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                const float d = distanceToEnd(*ag);
                if (d <= std::max(a.stoppingDistance, kArriveSlack)) {
                    a.arrived_ = true;
                    crowd->resetMoveTarget(a.slot_);
                } else if (a.autoBraking && std::isfinite(d)) {
                    const float left = d - a.stoppingDistance;
                    // The highest speed from which the agent can still stop in the distance left.
                    // Acceleration 8 with 1 m left gives sqrt(2 * 0.9 * 8 * 1), about 3.8 m/s. The
                    // floor of 0.05 keeps it creeping on, so that it gets within the arrival
                    // distance instead of stalling short of it.
                    maxSpeed = std::min(
                        maxSpeed, std::max(0.05f, std::sqrt(2 * kBrakeMargin * a.acceleration *
                                                            std::max(0.0f, left))));
                }
            }
        }
        dtCrowdAgentParams p = paramsFor(a, maxSpeed);
        const dtCrowdAgentParams& q = ag->params;
        // pathOptimizationRange is not compared because it follows from the radius, and
        // separationWeight because it is constant. A new parameter that can change on its own must
        // be added here, or its changes will not reach an agent already in the crowd.
        if (p.radius != q.radius || p.height != q.height ||
            p.maxAcceleration != q.maxAcceleration || p.maxSpeed != q.maxSpeed ||
            p.collisionQueryRange != q.collisionQueryRange || p.updateFlags != q.updateFlags ||
            p.obstacleAvoidanceType != q.obstacleAvoidanceType) {
            crowd->updateAgentParameters(a.slot_, &p);
        }
    }

    void write(NavMeshAgent& a) {
        const dtCrowdAgent* ag = crowd->getAgent(a.slot_);
        if (ag->state != DT_CROWDAGENT_STATE_WALKING) {
            return;
        }
        Node& node = a.node();
        node.setPosition(vec(ag->npos) + glm::vec3(0, a.baseOffset, 0));
        const float vx = ag->vel[0], vz = ag->vel[2];
        if (a.angularSpeed > 0 && vx * vx + vz * vz > 0.01f) {
            const glm::vec3 f = node.forward();
            const float current = std::atan2(f.x, f.z);
            float turn = std::atan2(vx, vz) - current;
            // Takes the short way round: from 170 to -170 degrees the raw turn is -340, which
            // becomes 20.
            turn = std::remainder(turn, glm::two_pi<float>());
            const float most = glm::radians(a.angularSpeed) * kStep;
            // At 120 degrees a second and a step of 0.02 s the turn is at most 2.4 degrees. The
            // rotation is built from yaw alone, so any pitch or roll on the node is dropped.
            const float yaw = current + std::clamp(turn, -most, most);
            node.setRotation(glm::angleAxis(yaw, glm::vec3(0, 1, 0)));
        }
        a.written_ = node.position();
        a.hasWritten_ = true;
    }
};

NavigationModule::NavigationModule(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {
    NavBaker::softenLibraryChecks();
    std::filesystem::path cache;
    if (!engine.dataDir().empty()) {
        cache = engine.dataDir() / "navcache";
    }
    impl_->baker = std::make_shared<NavSceneBaker>(engine.contentDir(), cache);
    // Runs on the loading thread for every scene prepared from now on. It holds the baker, not
    // the module, and stops baking once the module is gone.
    engine.scenes().addPrepareHook([baker = impl_->baker, alive = impl_->alive](
                                       PreparedScene& scene, std::any& extra, std::string&) {
        if (alive->load()) {
            extra = baker->prepare(scene.name, scene.roots);
        }
        return true;
    });
}

// Hooks that start after the store skip the bake. No agent is left with a slot or marked as
// registered, so one that outlives the module does not point into a freed crowd.
NavigationModule::~NavigationModule() {
    impl_->alive->store(false);
    for (NavMeshAgent* a : impl_->agents) {
        a->slot_ = -1;
        a->registered_ = false;
    }
    impl_->agents.clear();
    dtFreeCrowd(impl_->crowd);
}

NavSceneBaker& NavigationModule::baker() {
    return *impl_->baker;
}

bool NavigationModule::hasNavMesh() const {
    return impl_->mesh() != nullptr;
}

int NavigationModule::polygonCount() const {
    return impl_->mesh() ? impl_->mesh()->polygonCount() : 0;
}

int NavigationModule::vertexCount() const {
    return impl_->mesh() ? impl_->mesh()->vertexCount() : 0;
}

int NavigationModule::tileCount() const {
    return impl_->mesh() ? impl_->mesh()->tileCount() : 0;
}

bool NavigationModule::meshFromCache() const {
    return impl_->mesh() != nullptr && impl_->scene->fromCache;
}

std::optional<glm::vec3> NavigationModule::samplePosition(const glm::vec3& point,
                                                          float maxDistance) const {
    NavMesh* m = impl_->mesh();
    return m ? m->samplePosition(point, maxDistance) : std::nullopt;
}

NavPath NavigationModule::findPath(const glm::vec3& from, const glm::vec3& to) const {
    NavMesh* m = impl_->mesh();
    return m ? m->findPath(from, to, kQueryHalfExtents) : NavPath{};
}

NavRaycastHit NavigationModule::raycast(const glm::vec3& from, const glm::vec3& to) const {
    NavMesh* m = impl_->mesh();
    return m ? m->raycast(from, to, kQueryHalfExtents) : NavRaycastHit{};
}

int NavigationModule::activeAgentCount() const {
    int n = 0;
    for (const NavMeshAgent* a : impl_->agents) {
        n += a->slot_ >= 0 ? 1 : 0;
    }
    return n;
}

// Agents are handled in the order they registered, so a repeated run makes the same crowd calls in
// the same order. The crowd can vanish in the middle of the first loop, when join has to grow it
// and fails, hence the check after each agent.
void NavigationModule::fixedStep(Engine&) {
    Impl& s = *impl_;
    if (s.crowd == nullptr) {
        return;
    }
    for (NavMeshAgent* a : s.agents) {
        if (a->slot_ < 0) {
            // An agent off the mesh tries again only once someone has moved it.
            if (!a->offMesh_ || a->node().position() != a->offMeshAt_) {
                s.join(*a);
            }
        } else {
            s.sync(*a);
        }
        if (s.crowd == nullptr) {
            return;
        }
    }
    s.crowd->update(kStep, nullptr);
    for (NavMeshAgent* a : s.agents) {
        if (a->slot_ >= 0) {
            s.write(*a);
        }
    }
}

// freeCrowd goes first because the crowd points into the mesh, and the scene reset after it may be
// the last owner of that mesh.
void NavigationModule::sceneUnloading(Engine&) {
    impl_->freeCrowd();
    impl_->scene.reset();
    impl_->betweenScenes = true;
}

void NavigationModule::sceneLoaded(Engine& engine) {
    Impl& s = *impl_;
    s.betweenScenes = false;
    s.idleReported = false;
    s.freeCrowd();
    s.scene.reset();
    // Extras can hold other types as well; the pointer form of any_cast gives null for those
    // instead of throwing.
    for (std::any& extra : engine.scenes().currentExtras()) {
        if (auto* found = std::any_cast<std::shared_ptr<NavSceneMesh>>(&extra)) {
            s.scene = *found;
            break;
        }
    }
    if (s.mesh() == nullptr) {
        if (!s.agents.empty()) {
            s.reportIdle(*s.agents.front());
        }
        return;
    }
    int size = kMinCrowd;
    // Leaves room for as many agents again: 40 agents need 80, so 64 becomes 128, while 32 fit the
    // first 64. Joining the agents already present therefore does not call grow.
    while (size < int(s.agents.size()) * 2) {
        size *= 2;
    }
    if (!s.makeCrowd(size)) {
        return;
    }
    for (NavMeshAgent* a : std::vector<NavMeshAgent*>(s.agents)) {
        s.join(*a);
    }
}

// Moving a parent moves the agents below it, so the children are searched too. An agent in the
// crowd loses its velocity; one outside is tried at once, with offMesh_ cleared so that a failure
// is reported for the new place.
void NavigationModule::objectTeleported(Engine&, SceneObject& object) {
    Impl& s = *impl_;
    for (NavMeshAgent* a : object.getComponentsInChildren<NavMeshAgent>()) {
        if (!a->registered_ || s.crowd == nullptr) {
            continue;
        }
        if (a->slot_ >= 0) {
            s.place(*a, s.feet(*a), false);
        } else {
            a->offMesh_ = false;
            s.join(*a);
        }
    }
}

// `agents` keeps a plain pointer, so removeAgent must run before the agent is destroyed.
// Registering twice does nothing. Without a crowd the agent waits in the list until sceneLoaded
// joins it.
void NavigationModule::addAgent(NavMeshAgent& a) {
    Impl& s = *impl_;
    if (a.registered_) {
        return;
    }
    a.registered_ = true;
    a.offMesh_ = false;
    s.agents.push_back(&a);
    if (s.crowd != nullptr) {
        s.join(a);
    } else {
        s.reportIdle(a);
    }
}

void NavigationModule::removeAgent(NavMeshAgent& a) {
    Impl& s = *impl_;
    if (!a.registered_) {
        return;
    }
    s.leave(a);
    a.registered_ = false;
    s.agents.erase(std::remove(s.agents.begin(), s.agents.end(), &a), s.agents.end());
}

bool NavigationModule::planAgent(NavMeshAgent& a) {
    return impl_->plan(a);
}

// Only the crowd's target is dropped; destination_ and hasDestination_ stay as they are for the
// caller to settle.
void NavigationModule::haltAgent(NavMeshAgent& a) {
    if (impl_->crowd != nullptr && a.slot_ >= 0) {
        impl_->crowd->resetMoveTarget(a.slot_);
    }
}

// The node moves in every case, even with no crowd or no mesh near the position. True means that
// the agent is in the crowd afterwards.
bool NavigationModule::warpAgent(NavMeshAgent& a, const glm::vec3& position) {
    Impl& s = *impl_;
    if (s.crowd == nullptr) {
        a.node().setPosition(position + glm::vec3(0, a.baseOffset, 0));
        return false;
    }
    if (a.slot_ < 0) {
        a.node().setPosition(position + glm::vec3(0, a.baseOffset, 0));
        a.offMesh_ = false;
        s.join(a);
        return a.slot_ >= 0;
    }
    return s.place(a, position, false);
}

// Needs a crowd and slot_ >= 0, as do agentVelocity, agentHasPath and agentPathPending. With a
// path it adds up the corners: (0,0,0) to (3,0,0) to (3,0,4) is 7 m. Without one, or after
// arrival, it gives the straight line, 5 m for the same ends. `corners` is shared scratch space,
// so two calls must not overlap.
float NavigationModule::agentRemainingDistance(const NavMeshAgent& a) const {
    Impl& s = *impl_;
    const dtCrowdAgent* ag = s.crowd->getAgent(a.slot_);
    if (a.arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID) {
        return dtVdist(ag->npos, &a.destination_.x);
    }
    const dtPathCorridor& c = ag->corridor;
    s.mesh()->straighten(vec(ag->npos), vec(c.getTarget()), c.getPath(), c.getPathCount(),
                         s.corners);
    float d = 0;
    glm::vec3 from = vec(ag->npos);
    for (const glm::vec3& p : s.corners) {
        d += glm::distance(from, p);
        from = p;
    }
    return d;
}

glm::vec3 NavigationModule::agentVelocity(const NavMeshAgent& a) const {
    return vec(impl_->crowd->getAgent(a.slot_)->vel);
}

bool NavigationModule::agentHasPath(const NavMeshAgent& a) const {
    return a.hasDestination_ &&
           impl_->crowd->getAgent(a.slot_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// plan marks its paths valid directly, so these states come up only while the crowd itself is
// looking for a path.
bool NavigationModule::agentPathPending(const NavMeshAgent& a) const {
    const unsigned char t = impl_->crowd->getAgent(a.slot_)->targetState;
    return t == DT_CROWDAGENT_TARGET_REQUESTING || t == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           t == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

}  // namespace platform
