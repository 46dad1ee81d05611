#pragma once

#include "platform/packages/AircraftDeathHook.h"

namespace game {

/// The death hook of an enemy aircraft. The aircraft kit calls OnDead when the aircraft's hit
/// points run out; when the killer is the player's aircraft (it carries a PlayerController on
/// itself or below) the debug log gets "Yes". Nothing else happens: the kit brings the
/// aircraft down.
class EnemyDead : public platform::AircraftDeathHook {
public:
    static void describe(platform::TypeInfo<EnemyDead>& t);

    void OnDead(platform::SceneObject* killer) override;
};

}  // namespace game
