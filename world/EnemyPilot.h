#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AircraftController;
}

namespace game {

/// The pilot of an enemy aircraft, flying the AircraftController on its object the way the
/// player's stick does (banking and pitching toward where it wants to go, simple control). It
/// patrols the way-points of `route` (the direct children, round and round, from `firstPoint`),
/// and turns in on the player's aircraft (`target`) once it comes within `chaseDistance`,
/// leading it a little, so its gun (a ShootingAI on the same object) gets its chances; closer
/// than `breakOffDistance` it pulls away to its next way-point and comes round again, as a
/// fighter making passes does, instead of flying into the player. A pass lasts at most
/// `attackSeconds`; then it flies its route for `patrolSeconds` whatever the player does, which
/// is when the player can get on its tail. Once the aircraft's health
/// has run out (its HealthManager, or the kit's AircraftDamage) it lets go of the controls.
///
///     {"type": "EnemyPilot", "route": {"ref": "Routes/Flight"}, "target": {"ref": "Player"},
///      "firstPoint": 4}
class EnemyPilot : public platform::Component {
public:
    platform::Ref<platform::Node> route;
    platform::Ref<platform::SceneObject> target;
    /// The way-point it heads for first.
    int firstPoint = 0;
    /// A way-point counts as passed this close, metres.
    float reachDistance = 30;
    /// Metres: the player closer than this is attacked.
    float chaseDistance = 160;
    /// Metres: closer than this it breaks off its pass.
    float breakOffDistance = 35;
    /// Seconds a pass at the player lasts at most, and the seconds of patrol between two.
    float attackSeconds = 7;
    float patrolSeconds = 9;
    /// Seconds of the player's flight it aims ahead of the player.
    float lead = 0.4f;
    /// The bearing (degrees) at which it banks fully; smaller errors bank less.
    float fullBankAngle = 40;
    /// The climb or dive angle (degrees) at which it pitches fully.
    float fullPitchAngle = 20;

    // ---- read-only ----
    /// The way-point it is flying to.
    int currentPoint = 0;
    /// It is making a pass at the player now.
    bool attacking = false;

    void start() override;
    void fixedUpdate() override;

    static void describe(platform::TypeInfo<EnemyPilot>& t);

private:
    bool dead() const;
    glm::vec3 goal();
    void steer(platform::AircraftController& flight, const glm::vec3& at);

    std::vector<glm::vec3> points_;
    platform::Ref<platform::AircraftController> flight_;
    glm::vec3 lastTarget_{0};
    bool knowTarget_ = false;
    float breakOffTimer_ = 0;
    float attackTimer_ = 0;
};

}  // namespace game
