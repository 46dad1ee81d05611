#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// Keeps its object pointed at `player` every frame. On the rider's own rig (an object whose
/// top-most parent is tagged "Player") it points only while `player` is closer than
/// `lookAtDsiatnce`; anywhere else it always points.
class LookAt : public platform::Component {
public:
    platform::Ref<platform::SceneObject> player;
    /// Metres; only used on the rider's rig.
    float lookAtDsiatnce = 100;

    static void describe(platform::TypeInfo<LookAt>& t);

    void update() override;
};

}  // namespace game
