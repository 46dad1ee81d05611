#pragma once

#include "platform/core/Component.h"

namespace game {

/// Put on obstacles: running into one costs the rider 25 health.
class PlayerHealth : public platform::Component {
public:
    static void describe(platform::TypeInfo<PlayerHealth>& t);
    void onCollisionEnter(const platform::Collision& collision) override;
};

}  // namespace game
