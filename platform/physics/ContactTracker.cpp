/*
 * Turns the contacts left by a physics step into enter, stay and exit calls. afterStep gathers one
 * candidate per touching point from Bullet's manifolds and the characters' touches, sorts them by
 * pair and merges them against active_, the pairs known from the step before. The differences
 * become events, which deliver hands to both sides of each pair. colliderLeaving ends pairs
 * outside that cycle, even from within a callback, so active_ must be up to date and sorted by (a,
 * b) whenever a receiver runs.
 */
#include "platform/physics/ContactTracker.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

#include "platform/core/World.h"
#include "platform/physics/BulletConvert.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

// A character entry never makes its pair a trigger pair, whatever its applied settings say.
bool isTriggerEntry(const ColliderEntry& e) {
    return e.kind != ShapeKind::Character && e.applied.trigger;
}

// Orders pairs by first serial, then by second: (3, 9) comes before (4, 5). The sort, both merge
// walks and findActive's binary search must share this one order.
bool before(std::uint64_t a1, std::uint64_t b1, std::uint64_t a2, std::uint64_t b2) {
    return a1 != a2 ? a1 < a2 : b1 < b2;
}

// The columns follow the values of Phase (Exit 0, Enter 1, Stay 2), because deliverSide passes the
// enum's number as the index. Reordering one means reordering the other.
const char* phaseName(bool trigger, int phase) {
    static const char* const kNames[2][3] = {
        {"onCollisionExit", "onCollisionEnter", "onCollisionStay"},
        {"onTriggerExit", "onTriggerEnter", "onTriggerStay"}};
    return kNames[trigger ? 1 : 0][phase];
}

}  // namespace

// Applies the owner rule. Without a body that has a Rigidbody, the owner is the collider's own
// object and `body` stays empty.
ContactTracker::Side ContactTracker::sideOf(const ColliderEntry& e) const {
    Side s;
    s.collider = e.ref;
    if (e.body != nullptr && e.body->rigidbody != nullptr) {
        s.owner = Ref<SceneObject>(e.body->rigidbody->object());
        s.body = e.body->ref;
    } else {
        s.owner = Ref<SceneObject>(e.collider->object());
    }
    return s;
}

// Contacts are read after the step has already changed the bodies' motion, so a body gives the
// velocity stored before it. Anything with neither body nor character counts as standing still.
glm::vec3 ContactTracker::velocityOf(const ColliderEntry& e) const {
    if (e.body != nullptr) {
        return e.body->velocityBeforeStep;
    }
    if (e.character != nullptr) {
        return e.character->velocity();
    }
    return glm::vec3(0);
}

// Stores the pair with the lower serial as `a`, so that both reporting orders land in the same
// group. With x = 7 and y = 3, a becomes 3 and the normal is negated to point toward 3.
void ContactTracker::addCandidate(ColliderEntry* x, ColliderEntry* y, const glm::vec3& point,
                                  const glm::vec3& normalTowardX, float distance) {
    Candidate c;
    // std::sort is not stable, so the gathering position serves as tie-breaker and keeps a pair's
    // points in a repeatable order.
    c.order = static_cast<std::uint32_t>(candidates_.size());
    c.point.point = point;
    c.point.separation = distance;
    if (x->serial < y->serial) {
        c.a = x->serial;
        c.b = y->serial;
        c.ea = x;
        c.eb = y;
        c.point.normal = normalTowardX;
    } else {
        c.a = y->serial;
        c.b = x->serial;
        c.ea = y;
        c.eb = x;
        c.point.normal = -normalTowardX;
    }
    candidates_.push_back(c);
}

void ContactTracker::gatherManifolds(btDispatcher& dispatcher) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) {
            continue;
        }
        const ObjectTag* t0 = tagOf(m->getBody0());
        const ObjectTag* t1 = tagOf(m->getBody1());
        if (t0 == nullptr || t1 == nullptr) {
            continue;
        }
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            // The collider is looked up for each point from its shape index, so the points of one
            // manifold may go to different pairs.
            ColliderEntry* c0 = colliderOf(t0, p.m_index0);
            ColliderEntry* c1 = colliderOf(t1, p.m_index1);
            if (c0 == nullptr || c1 == nullptr || c0 == c1 ||
                c0->state != ColliderEntry::State::Live ||
                c1->state != ColliderEntry::State::Live) {
                continue;
            }
            // Halfway between the two surfaces: heights of 0.02 and 0 give 0.01.
            glm::vec3 at = (toGlm(p.getPositionWorldOnA()) + toGlm(p.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from the second object toward the first.
            addCandidate(c0, c1, at, toGlm(p.m_normalWorldOnB), p.getDistance());
        }
    }
}

void ContactTracker::gatherCharacters() {
    for (const auto& owned : module_.colliders_) {
        ColliderEntry& e = *owned;
        if (e.kind != ShapeKind::Character || e.state != ColliderEntry::State::Live) {
            continue;
        }
        // A character that stood still this step still touches what its last moves touched.
        if (e.movedSinceStep) {
            // After moves, the fresh touches replace the old ones, and the swap lets both vectors
            // keep their capacity. Without moves, lastTouches is left as it was and reported
            // again.
            e.lastTouches.swap(e.touches);
            e.touches.clear();
            e.movedSinceStep = false;
        }
        for (const CharacterTouch& t : e.lastTouches) {
            // The touched collider may have left since the move was made, hence the lookup and the
            // state check.
            ColliderEntry* other = module_.entryOf(t.other);
            if (other != nullptr && other->state == ColliderEntry::State::Live) {
                // A distance of 0 is within kEnterDistance, so a character's touch starts a pair
                // at once.
                addCandidate(&e, other, t.point, t.normal, 0);
            }
        }
    }
}

ContactTracker::Pair* ContactTracker::findActive(std::uint64_t a, std::uint64_t b) {
    auto it = std::lower_bound(active_.begin(), active_.end(), std::make_pair(a, b),
                               [](const Pair& p, const std::pair<std::uint64_t, std::uint64_t>& k) {
                                   return before(p.a, p.b, k.first, k.second);
                               });
    return it != active_.end() && it->a == a && it->b == b ? &*it : nullptr;
}

void ContactTracker::afterStep(btDispatcher& dispatcher) {
    candidates_.clear();
    gatherManifolds(dispatcher);
    gatherCharacters();
    std::sort(candidates_.begin(), candidates_.end(), [](const Candidate& x, const Candidate& y) {
        if (x.a != y.a || x.b != y.b) {
            return before(x.a, x.b, y.a, y.b);
        }
        return x.order < y.order;
    });

    next_.clear();
    // Both lists are sorted alike, so `old` only moves forward and one pass matches new pairs with
    // old ones.
    std::size_t old = 0;
    for (std::size_t i = 0; i < candidates_.size();) {
        std::size_t end = i;
        float closest = candidates_[i].point.separation;
        while (end < candidates_.size() && candidates_[end].a == candidates_[i].a &&
               candidates_[end].b == candidates_[i].b) {
            closest = std::min(closest, candidates_[end].point.separation);
            ++end;
        }
        const Candidate& first = candidates_[i];
        while (old < active_.size() && before(active_[old].a, active_[old].b, first.a, first.b)) {
            ++old;
        }
        const bool was =
            old < active_.size() && active_[old].a == first.a && active_[old].b == first.b;
        // Starting a pair takes a closest point within 0.005; keeping one takes any point. At 0.01
        // a new pair is ignored, while one already in active_ goes on.
        if (closest <= kEnterDistance || was) {
            Pair p;
            p.a = first.a;
            p.b = first.b;
            p.trigger = isTriggerEntry(*first.ea) || isTriggerEntry(*first.eb);
            // A pair whose enter has not been delivered stays unannounced, so it gets an enter
            // rather than a stay this time.
            p.announced = was && active_[old].announced;
            p.sideA = sideOf(*first.ea);
            p.sideB = sideOf(*first.eb);
            p.relative = velocityOf(*first.ea) - velocityOf(*first.eb);
            // Keeps the first four points in gathering order, not the deepest four.
            for (std::size_t k = i; k < end && p.pointCount < 4; ++k) {
                p.points[static_cast<std::size_t>(p.pointCount++)] = candidates_[k].point;
            }
            next_.push_back(std::move(p));
        }
        i = end;
    }

    // What changed, in the delivery order: exits, enters, stays.
    events_.clear();
    std::size_t n = 0;
    for (const Pair& p : active_) {
        while (n < next_.size() && before(next_[n].a, next_[n].b, p.a, p.b)) {
            ++n;
        }
        bool still = n < next_.size() && next_[n].a == p.a && next_[n].b == p.b;
        // A pair that was never announced ends silently, so receivers get no exit without an
        // enter.
        if (!still && p.announced) {
            Event ev{Phase::Exit, p};
            ev.pair.pointCount = 0;
            events_.push_back(std::move(ev));
        }
    }
    for (const Pair& p : next_) {
        if (!p.announced) {
            events_.push_back(Event{Phase::Enter, p});
        }
    }
    for (const Pair& p : next_) {
        if (p.announced) {
            events_.push_back(Event{Phase::Stay, p});
        }
    }
    // Done before delivery, so that findActive and colliderLeaving work on the new pairs when
    // receivers cause changes.
    active_.swap(next_);

    // Delivery may make and end pairs (a receiver deactivates something); work on a copy.
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& ev : events) {
        // Exits skip the liveness check. Their pairs are already out of active_, so
        // colliderLeaving cannot report them a second time.
        if (ev.phase != Phase::Exit) {
            ColliderEntry* a = module_.entryOf(ev.pair.a);
            ColliderEntry* b = module_.entryOf(ev.pair.b);
            if (a == nullptr || b == nullptr || a->state != ColliderEntry::State::Live ||
                b->state != ColliderEntry::State::Live) {
                continue;  // one side left during this delivery and has said goodbye already
            }
            if (ev.phase == Phase::Enter) {
                // An earlier receiver may have ended this pair; then its enter must not follow.
                Pair* live = findActive(ev.pair.a, ev.pair.b);
                if (live == nullptr) {
                    continue;
                }
                // Set before the call: if the receiver ends the pair inside its own enter,
                // colliderLeaving finds it announced and sends the exit.
                live->announced = true;
            }
        }
        deliver(ev);
    }
    events.clear();
    events_.swap(events);  // keep the capacity
}

// Removes all pairs of the collider first and delivers afterwards, because a receiver may make
// another collider leave and so change active_ again. Pairs without a delivered enter just vanish.
void ContactTracker::colliderLeaving(const ColliderEntry& entry) {
    std::vector<Pair> ending;
    std::erase_if(active_, [&](Pair& p) {
        if (p.a != entry.serial && p.b != entry.serial) {
            return false;
        }
        if (p.announced) {
            p.pointCount = 0;
            ending.push_back(std::move(p));
        }
        return true;
    });
    if (holding_ > 0) {
        for (Pair& p : ending) {
            held_.push_back(std::move(p));
        }
        return;
    }
    for (Pair& p : ending) {
        deliver(Event{Phase::Exit, std::move(p)});
    }
}

// Holds nest: after two holdExits calls, the first release only lowers the count to 1 and the
// second delivers. Each release needs a matching hold.
void ContactTracker::releaseExits() {
    if (--holding_ > 0 || held_.empty()) {
        return;
    }
    std::vector<Pair> ending;
    // Taken out of the member first, so exits held anew by a receiver do not disturb the loop.
    ending.swap(held_);
    for (Pair& p : ending) {
        deliver(Event{Phase::Exit, std::move(p)});
    }
}

void ContactTracker::deliver(const Event& ev) {
    deliverSide(ev.pair, ev.phase, true);
    deliverSide(ev.pair, ev.phase, false);
}

// Tells one side about the other. Pair data is stored from a's point of view, so b receives the
// velocity and normals negated: a relative velocity of (5, 0, 0) reaches b as (-5, 0, 0). Nothing
// is delivered if either collider no longer resolves.
void ContactTracker::deliverSide(const Pair& pair, Phase phase, bool sideA) {
    const Side& self = sideA ? pair.sideA : pair.sideB;
    const Side& other = sideA ? pair.sideB : pair.sideA;
    Collider* selfCollider = self.collider.get();
    Collider* otherCollider = other.collider.get();
    if (selfCollider == nullptr || otherCollider == nullptr) {
        return;
    }
    Collision collision;
    if (!pair.trigger) {
        collision.other = other.owner;
        collision.rigidbody = other.body;
        collision.collider = other.collider;
        collision.thisCollider = self.collider;
        collision.relativeVelocity = sideA ? pair.relative : -pair.relative;
        collision.pointCount = pair.pointCount;
        for (int i = 0; i < pair.pointCount; ++i) {
            ContactPoint p = pair.points[static_cast<std::size_t>(i)];
            if (!sideA) {
                p.normal = -p.normal;
            }
            collision.points[static_cast<std::size_t>(i)] = p;
        }
    }
    const int phaseIndex = static_cast<int>(phase);
    const char* name = phaseName(pair.trigger, phaseIndex);
    SceneObject* receivers[2] = {&selfCollider->object(), self.owner.get()};
    // When the collider sits on the owner itself, the second entry is blanked so its components
    // are not called twice.
    if (receivers[1] == receivers[0]) {
        receivers[1] = nullptr;
    }
    Handle otherHandle = otherCollider->handle();
    for (SceneObject* o : receivers) {
        if (o == nullptr) {
            continue;
        }
        // Walks by index and reads the size anew each time, since a callback may add components
        // and invalidate iterators.
        for (std::size_t i = 0; i < o->components().size(); ++i) {
            // Checked before each component, because the previous one may have deactivated or
            // destroyed the object.
            if (!o->activeInHierarchy() || o->destroyRequested()) {
                break;
            }
            Component* c = o->components()[i].get();
            if ((c->typeDesc().callbacks() & kCbContacts) == 0 || !c->enabled() ||
                c->destroyRequested()) {
                continue;
            }
            World::guarded(*c, name, [&] {
                if (!pair.trigger) {
                    switch (phase) {
                        case Phase::Enter:
                            c->onCollisionEnter(collision);
                            break;
                        case Phase::Stay:
                            c->onCollisionStay(collision);
                            break;
                        case Phase::Exit:
                            c->onCollisionExit(collision);
                            break;
                    }
                    return;
                }
                // The other collider is alive for the whole step: destroys wait for the end of
                // the frame. Look it up afresh all the same, in case a receiver removed it.
                auto* live = static_cast<Collider*>(HandleTable::instance().resolve(otherHandle));
                if (live == nullptr) {
                    return;
                }
                switch (phase) {
                    case Phase::Enter:
                        c->onTriggerEnter(*live);
                        break;
                    case Phase::Stay:
                        c->onTriggerStay(*live);
                        break;
                    case Phase::Exit:
                        c->onTriggerExit(*live);
                        break;
                }
            });
        }
    }
}

}  // namespace platform
