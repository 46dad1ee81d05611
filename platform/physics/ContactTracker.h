#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"
#include "platform/physics/Collision.h"

class btDispatcher;

namespace platform {

class Collider;
class PhysicsModule;
class Rigidbody;
class SceneObject;
struct ColliderEntry;

/// Works out, after each physics step, which pairs of colliders touch, and turns the changes
/// into contact and trigger calls: exits, then enters, then stays, each in the order of the
/// pairs' joining serials, the earlier collider's side first.
///
/// A pair touches when Bullet has a contact point for it within kEnterDistance (it stays
/// touching while Bullet keeps any contact point, so resting contacts do not flicker), or when
/// a character's moves since the last step ran into it (or, for a character that did not move,
/// its last moves did). Each side hears of the other by the owner rule; the receivers are the
/// components of the collider's object and, when it is part of a body on another object, those
/// of the body's object.
class ContactTracker {
public:
    static constexpr float kEnterDistance = 0.005f;

    explicit ContactTracker(PhysicsModule& module) : module_(module) {}

    /// After a Bullet step: gathers the touching pairs and delivers what changed.
    void afterStep(btDispatcher& dispatcher);
    /// A collider leaves the simulation: its pairs end now and their exits are delivered (or,
    /// while held, as soon as the hold ends).
    void colliderLeaving(const ColliderEntry& entry);
    /// While the module builds, exits wait: a receiver must not change what is being built.
    void holdExits() { ++holding_; }
    void releaseExits();
    /// Forgets every pair without telling anyone (the module is going away).
    void clear() { active_.clear(); }
    std::size_t pairCount() const { return active_.size(); }

private:
    struct Side {
        Ref<Collider> collider;
        Ref<SceneObject> owner;
        Ref<Rigidbody> body;
    };
    struct Pair {
        std::uint64_t a = 0, b = 0;  // serials, a < b
        bool trigger = false;
        bool announced = false;  // its enter has been delivered
        Side sideA, sideB;
        glm::vec3 relative{0};                 // a's velocity minus b's
        std::array<ContactPoint, 4> points{};  // normals from b toward a
        int pointCount = 0;
    };
    enum class Phase { Exit, Enter, Stay };
    struct Event {
        Phase phase;
        Pair pair;
    };
    struct Candidate {
        std::uint64_t a, b;
        std::uint32_t order;
        ColliderEntry* ea;
        ColliderEntry* eb;
        ContactPoint point;  // normal from b toward a
    };

    void gatherManifolds(btDispatcher& dispatcher);
    void gatherCharacters();
    void addCandidate(ColliderEntry* x, ColliderEntry* y, const glm::vec3& point,
                      const glm::vec3& normalTowardX, float distance);
    Side sideOf(const ColliderEntry& entry) const;
    glm::vec3 velocityOf(const ColliderEntry& entry) const;
    void deliver(const Event& event);
    void deliverSide(const Pair& pair, Phase phase, bool sideA);
    Pair* findActive(std::uint64_t a, std::uint64_t b);

    PhysicsModule& module_;
    std::vector<Pair> active_;  // sorted by (a, b)
    std::vector<Pair> next_;
    std::vector<Candidate> candidates_;
    std::vector<Event> events_;
    std::vector<Pair> held_;
    int holding_ = 0;
};

}  // namespace platform
