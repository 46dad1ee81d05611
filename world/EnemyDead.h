#pragma once

#if __has_include("platform/packages/AircraftDeathHook.h")
#include "platform/packages/AircraftDeathHook.h"
namespace game {
using EnemyDeathHookBase = platform::AircraftDeathHook;
}
#else
#include "platform/core/Component.h"
namespace game {
// TEMPORARY until the aircraft kit is merged: the death-hook interface it calls.
class EnemyDeathHookBase : public platform::Component {
public:
    virtual void OnDead(platform::SceneObject* killer) = 0;
};
}  // namespace game
#endif

namespace game {

/// The death hook of an enemy aircraft. The aircraft kit calls OnDead when the aircraft's hit
/// points run out; when the killer is the player's aircraft (it carries a PlayerController on
/// itself or below) the debug log gets "Yes". Nothing else happens: the kit brings the
/// aircraft down.
class EnemyDead : public EnemyDeathHookBase {
public:
    static void describe(platform::TypeInfo<EnemyDead>& t);

    void OnDead(platform::SceneObject* killer) override;
};

}  // namespace game
