#pragma once

#include "platform/core/Component.h"

namespace game {

/// Spins a decoration (a sign, a fan, a pickup): every frame while `canMove` is set it turns
/// its object by `speed` × Δt degrees about each flagged local axis in turn, X, then Y, then Z.
/// Each turn is about the object's own axis alone, so an upright object spinning about Y stays
/// upright however long it runs.
///
///     {"type": "ObjectRotation", "speed": 90, "y": true}
class ObjectRotation : public platform::Component {
public:
    /// Degrees per second (negative turns the other way).
    float speed = 0;
    bool x = false;
    bool y = false;
    bool z = false;
    bool canMove = true;

    void update() override;

    static void describe(platform::TypeInfo<ObjectRotation>& t);
};

}  // namespace game
