/*
 * Turns a requested displacement into one the world allows. move() first frees a capsule that was
 * placed or shifted from outside, then runs the sweeps from the same start once or twice, writes
 * the better end to the node and the Bullet object, and reports the hits last. It sets skin_ and
 * cosSlope_ before the helpers read them, so no helper may run ahead of that. The two attempts are
 * scratch memory that a nested move overwrites.
 */
#include "platform/physics/CharacterMotor.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/World.h"
#include "platform/physics/BulletWorld.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/ClosestSweep.h"
#include "platform/physics/ControllerColliderHit.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/QueryFilter.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

constexpr glm::vec3 kUp{0, 1, 0};
// Sweeps per slide; motion still left after the last one is dropped.
constexpr int kSlideIterations = 4;
// Colliders remembered and reported per move. Further ones are left out, though they still count
// in the flags.
constexpr std::size_t kReportedHits = 8;

// Keeps the deepest overlap alone, as pushing out of it often clears the shallower ones; recover()
// tests again for what remains.
struct PenetrationCallback final : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* self = nullptr;
    glm::vec3 push{0};
    float deepest = 0;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.passes(proxy); }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        float d = cp.getDistance();
        // Overlap is a negative distance. Up to 0.001 of it is tolerated, so mere touching causes
        // no push.
        if (d >= -1e-3f) {
            return 0;
        }
        // The normal points from the second object toward the first.
        glm::vec3 n = toGlm(cp.m_normalWorldOnB);
        // When the capsule is the second object the normal points away from it, so it is turned to
        // make the push lead out.
        if (a->getCollisionObject() != self) {
            n = -n;
        }
        if (-d > deepest) {
            deepest = -d;
            push = n * -d;
        }
        return 0;
    }
};

}  // namespace

CharacterMotor::Hit CharacterMotor::sweep(ColliderEntry& e, const glm::vec3& from,
                                          const glm::vec3& to) {
    Hit out;
    glm::vec3 d = to - from;
    // Too short to have a direction to normalize. The default result, no hit with fraction 1, lets
    // the caller take the whole way.
    if (glm::dot(d, d) < 1e-12f) {
        return out;
    }
    ClosestSweep cb;
    cb.filter.layers = e.collidesWith;
    cb.filter.ignoreOwner = e.tag.owner;
    cb.direction = toBt(glm::normalize(d));
    // A surface the capsule moves away from (or along) does not stop it: that is what lets it
    // leave the wall it slid along.
    cb.minApproach = 1e-4f;
    btTransform a(btQuaternion::getIdentity(), toBt(from));
    btTransform b(btQuaternion::getIdentity(), toBt(to));
    module_.bullet_->world().convexSweepTest(static_cast<const btConvexShape*>(e.shape.get()), a, b,
                                             cb);
    if (cb.entry != nullptr) {
        out.hit = true;
        out.fraction = cb.m_closestHitFraction;
        out.normal = glm::normalize(toGlm(cb.normal));
        out.point = toGlm(cb.point);
        out.collider = cb.entry;
    }
    return out;
}

// Sorts a hit by its normal. With a 45 degree limit cosSlope_ is about 0.707: a normal.y of 0.8 is
// ground unless the motion goes up, and 0.5 is a side. Walkable ground met in the side pass does
// not set sideBlocked, so a gentle slope never asks for a step.
void CharacterMotor::note(Attempt& out, const Hit& hit, bool side, const glm::vec3& motion) {
    if (hit.normal.y >= cosSlope_ && motion.y <= 1e-6f) {
        out.flags |= kCollidedBelow;
    } else if (hit.normal.y <= -0.7f) {
        out.flags |= kCollidedAbove;
    } else {
        out.flags |= kCollidedSides;
        if (side) {
            out.sideBlocked = true;
        }
    }
    // One entry per collider: a later hit replaces the point and normal of the earlier one.
    for (Touch& t : out.touches) {
        if (t.collider == hit.collider) {
            t.point = hit.point;
            t.normal = hit.normal;
            return;
        }
    }
    out.touches.push_back({hit.collider, hit.point, hit.normal});
}

glm::vec3 CharacterMotor::slide(ColliderEntry& e, glm::vec3 p, const glm::vec3& motion, bool side,
                                Attempt& out) {
    glm::vec3 remaining = motion;
    for (int i = 0; i < kSlideIterations; ++i) {
        float len = glm::length(remaining);
        if (len < 1e-5f) {
            break;
        }
        glm::vec3 target = p + remaining;
        Hit h = sweep(e, p, target);
        if (!h.hit) {
            p = target;
            break;
        }
        // Stops a skin short of the contact: a length of 1, fraction 0.5 and skin 0.02 advance
        // 0.48. The clamp keeps a capsule already inside the gap from moving backwards.
        p += remaining * (std::max(0.0f, h.fraction * len - skin_) / len);
        note(out, h, side, remaining);
        glm::vec3 n = h.normal;
        if (side && n.y < cosSlope_) {
            // Walls and steep slopes push back level: pushing into them never lifts.
            n.y = 0;
            float flat = glm::length(n);
            // A normal pointing almost straight down, such as a ceiling met while walking up a
            // slope, leaves no level direction to slide along.
            if (flat < 1e-4f) {
                break;
            }
            n /= flat;
        }
        glm::vec3 rest = target - p;
        // Takes out the part that runs into the surface: a rest of (1, 0, 1) against a wall with
        // normal (-1, 0, 0) becomes (0, 0, 1).
        rest -= n * glm::dot(rest, n);
        // In a corner the second wall can turn the rest against the motion first asked for;
        // stopping here prevents jitter between the two.
        if (glm::dot(rest, motion) <= 1e-7f) {
            break;
        }
        remaining = rest;
    }
    return p;
}

// Works on positions alone and leaves the node and the Bullet object untouched, which is why
// move() can run it twice from one start and compare.
void CharacterMotor::run(ColliderEntry& e, const glm::vec3& start, const glm::vec3& delta,
                         float stepUp, Attempt& out) {
    out.flags = 0;
    out.sideBlocked = false;
    out.touches.clear();
    glm::vec3 p = start;
    const float rise = std::max(delta.y, 0.0f);
    const float fall = std::max(-delta.y, 0.0f);
    const glm::vec3 horizontal(delta.x, 0, delta.z);

    float climbed = 0;
    if (rise + stepUp > 0) {
        float want = rise + stepUp;
        Hit h = sweep(e, p, p + kUp * want);
        float got = want;
        if (h.hit) {
            got = std::max(0.0f, h.fraction * want - skin_);
            note(out, h, false, kUp * want);
        }
        p += kUp * got;
        // With a rise of 0.1, a step of 0.3 and 0.25 gained, 0.15 is given back. Under a low
        // ceiling that stops it at 0.05, nothing is.
        climbed = std::max(0.0f, got - rise);  // what the step took, to be given back
    }
    p = slide(e, p, horizontal, true, out);
    // Down by what the step took and what the move asks, looking a skin further: ground within
    // the gap the capsule keeps still counts as standing on it, so a walking character does not
    // flicker between grounded and falling.
    const float drop = climbed + fall;
    // A rising move gets no extra reach, or a jump would find the floor it is just leaving and
    // count as grounded.
    const float reach = drop + (delta.y <= 0 ? skin_ : 0.0f);
    if (reach > 0) {
        const glm::vec3 down = -kUp * reach;
        Hit h = sweep(e, p, p + down);
        if (!h.hit) {
            p -= kUp * drop;
        } else {
            // For a drop of 0.1 and skin 0.02 the reach is 0.12; a hit halfway, at 0.06, lets the
            // capsule down 0.04.
            const float travel = std::min(drop, std::max(0.0f, h.fraction * reach - skin_));
            p -= kUp * travel;
            note(out, h, false, down);
            if (h.normal.y < cosSlope_ && drop > travel) {
                // Too steep to stand on: the rest of the fall slides down it.
                glm::vec3 rest = -kUp * (drop - travel);
                rest -= h.normal * glm::dot(rest, h.normal);
                // Passing false for `side` keeps the slope's true normal, so the motion can follow
                // it downward, and keeps these hits from asking for a step.
                p = slide(e, p, rest, false, out);
            }
        }
    }
    out.position = p;
}

glm::vec3 CharacterMotor::recover(ColliderEntry& e, glm::vec3 p) {
    auto* object = e.object.get();
    for (int i = 0; i < 4; ++i) {
        // contactTest() tests the object where it stands, so it has to be moved to the candidate
        // position first.
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(p)));
        PenetrationCallback cb;
        cb.filter.layers = e.collidesWith;
        cb.filter.ignoreOwner = e.tag.owner;
        cb.self = object;
        module_.bullet_->world().contactTest(object, cb);
        if (cb.deepest <= 0) {
            break;
        }
        // Half a skin more than the overlap leaves a gap for the next sweep: a depth of 0.05 with
        // skin 0.02 moves 0.06.
        p += cb.push + glm::normalize(cb.push) * (skin_ * 0.5f);
    }
    return p;
}

std::uint32_t CharacterMotor::move(ColliderEntry& e, const glm::vec3& delta) {
    CharacterController& cc = *e.character;
    Node& node = cc.node();
    WorldPose pose = WorldPose::of(node);
    const glm::vec3 offset = pose.rotation * cc.center;
    glm::vec3 start = pose.position + offset;
    skin_ = std::clamp(cc.skinWidth, 0.0f, cc.radius * 0.5f);
    cosSlope_ = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.0f, 90.0f)));

    // Written as a negated comparison so that NaN, which compares false, is turned away together
    // with infinite and huge positions.
    if (!(glm::dot(start, start) < 1e30f)) {
        return cc.flags_;
    }
    // This comes before the check for short moves, so even a zero move frees the capsule and
    // brings the Bullet object to the node.
    if (e.recoverNext || glm::distance(start, e.placed.position) > 1e-4f) {
        // Just placed, or moved by game code since the last move: make sure the capsule is not
        // inside anything before sweeping.
        glm::vec3 free = recover(e, start);
        e.recoverNext = false;
        if (free != start) {
            node.setPosition(free - offset);
            start = free;
        }
        // recover() may end on a push it has not yet applied to the object, so the final position
        // is set here.
        e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(start)));
        // The broad phase keeps its own bounds, which a new transform alone does not change.
        module_.bullet_->world().updateSingleAabb(e.object.get());
        e.placed = WorldPose{start};
    }
    // The old flags stay, so a character at rest remains grounded. The 1e-6 floor also keeps the
    // later division by the length away from zero.
    if (glm::length(delta) < std::max(cc.minMoveDistance, 1e-6f)) {
        return cc.flags_;
    }

    run(e, start, delta, 0, plain_);
    Attempt* chosen = &plain_;
    glm::vec3 flat(delta.x, 0, delta.z);
    if (plain_.sideBlocked && cc.stepOffset > 0 && glm::dot(flat, flat) > 1e-10f) {
        run(e, start, delta, cc.stepOffset, stepped_);
        auto progress = [&](const Attempt& a) {
            glm::vec3 d = a.position - start;
            return glm::dot(glm::vec3(d.x, 0, d.z), glm::normalize(flat));
        };
        // The step must end on ground and gain more than 0.0001 along the wanted direction;
        // otherwise the plain attempt stands.
        if ((stepped_.flags & kCollidedBelow) && progress(stepped_) > progress(plain_) + 1e-4f) {
            chosen = &stepped_;
        }
    }

    const glm::vec3 end = chosen->position;
    node.setPosition(end - offset);
    e.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(end)));
    module_.bullet_->world().updateSingleAabb(e.object.get());
    e.placed = WorldPose{end};
    float dt = module_.engine_.time().deltaTime();
    // Measured from the freed start, so being pushed out of an overlap does not show up as speed.
    cc.velocity_ = dt > 0 ? (end - start) / dt : glm::vec3(0);
    cc.flags_ = chosen->flags;

    // Copy the hits out: a receiver may move another character, which reuses the attempts.
    std::array<Touch, kReportedHits> hits;
    std::size_t count = std::min(chosen->touches.size(), kReportedHits);
    std::copy_n(chosen->touches.begin(), count, hits.begin());
    e.movedSinceStep = true;
    for (std::size_t i = 0; i < count; ++i) {
        const Touch& t = hits[i];
        bool known = false;
        for (CharacterTouch& old : e.touches) {
            if (old.other == t.collider->serial) {
                old.point = t.point;
                old.normal = t.normal;
                known = true;
            }
        }
        if (!known) {
            e.touches.push_back({t.collider->serial, t.point, t.normal});
        }
    }
    const float length = glm::length(delta);
    // A receiver may move this character again and change cc.flags_; the caller still gets the
    // result of its own move.
    const std::uint32_t flags = cc.flags_;
    for (std::size_t i = 0; i < count; ++i) {
        const ColliderEntry& other = *hits[i].collider;
        // An earlier receiver may have taken this collider out of the simulation.
        if (other.state != ColliderEntry::State::Live || other.collider == nullptr) {
            continue;
        }
        ControllerColliderHit hit;
        hit.controller = Ref<CharacterController>(cc);
        hit.collider = other.ref;
        // A collider that is part of a body reports the body's object, not the child node it sits
        // on.
        if (other.body != nullptr) {
            hit.rigidbody = other.body->ref;
            hit.other = Ref<SceneObject>(other.body->rigidbody->object());
        } else {
            hit.other = Ref<SceneObject>(other.collider->object());
        }
        hit.point = hits[i].point;
        hit.normal = hits[i].normal;
        hit.moveDirection = delta / length;
        hit.moveLength = length;
        SceneObject& self = cc.object();
        // Indexed, with the size read again each round, because a receiver may add or remove
        // components.
        for (std::size_t k = 0; k < self.components().size(); ++k) {
            if (!self.activeInHierarchy() || self.destroyRequested()) {
                break;
            }
            Component* c = self.components()[k].get();
            if ((c->typeDesc().callbacks() & kCbContacts) == 0 || !c->enabled() ||
                c->destroyRequested()) {
                continue;
            }
            World::guarded(*c, "onControllerColliderHit", [&] { c->onControllerColliderHit(hit); });
        }
    }
    return flags;
}

}  // namespace platform
