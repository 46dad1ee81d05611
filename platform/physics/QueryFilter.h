#pragma once

// Internal to platform/physics: the filtering shared by ray, sweep and overlap queries and by
// the character's sweeps.

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>

#include "platform/physics/BulletConvert.h"

namespace platform {

struct QueryFilter {
    LayerMask layers = ~0u;
    bool hitTriggers = false;
    /// Objects of this owner are left out (a character's own capsule).
    std::uint64_t ignoreOwner = 0;

    bool passes(const btBroadphaseProxy* proxy) const {
        if ((static_cast<LayerMask>(proxy->m_collisionFilterGroup) & layers) == 0) {
            return false;
        }
        const ObjectTag* tag = tagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (tag == nullptr) {
            return false;  // another package's object: no collider to report
        }
        return (ignoreOwner == 0 || tag->owner != ignoreOwner) && (hitTriggers || !tag->trigger);
    }

    /// The collider a hit stands for, when its own layer is one the query looks at.
    ColliderEntry* accept(const btCollisionObject* object, int child) const {
        ColliderEntry* e = colliderOf(tagOf(object), child);
        return e != nullptr && ((layers >> e->layer) & 1u) != 0 ? e : nullptr;
    }
};

}  // namespace platform
