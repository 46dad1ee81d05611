#include "world/WorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BikeUIControls.h"
#include "world/BulletScript.h"
#include "world/CameraFollow.h"
#include "world/CarDestruction.h"
#include "world/CarsWaypoint.h"
#include "world/ControlSetLayout.h"
#include "world/DamageHandler.h"
#include "world/EnemyAI.h"
#include "world/EnemyDead.h"
#include "world/HitCheck.h"
#include "world/JoystickEvent.h"
#include "world/LookAt.h"
#include "world/MiniMapCameraFollow.h"
#include "world/MoveTowards.h"
#include "world/NavMeshMovement.h"
#include "world/ObjectRotation.h"
#include "world/OneHandPlacement.h"
#include "world/PlayerController.h"
#include "world/PlayerManager.h"
#include "world/RobotPlay.h"
#include "world/ShootingAI.h"

namespace game {

void registerWorldTypes() {
    auto& r = platform::TypeRegistry::instance();
    // Enemy AI.
    r.add<EnemyAI>("EnemyAI");
    r.add<ShootingAI>("ShootingAI");
    r.add<LookAt>("LookAt");
    r.add<NavMeshMovement>("NavMeshMovement");
    r.add<EnemyDead>("EnemyDead");
    // Projectiles and hits. HealthManager's kinds go by "BehaviourAction"; this one is named
    // after its class so the two never mix in messages.
    r.enumeration<DamageHandler::BehaviourAction>("DamageHandler.BehaviourAction",
                                                  {{"player", 0}, {"enemy", 1}});
    r.add<BulletScript>("BulletScript");
    r.add<DamageHandler>("DamageHandler");
    r.add<HitCheck>("HitCheck");
    // Traffic and destructible vehicles.
    r.add<CarsWaypoint>("CarsWaypoint");
    r.add<CarDestruction>("CarDestruction");
    r.add<MoveTowards>("MoveTowards");
    r.add<RobotPlay>("RobotPlay");
    // Cameras and rider controls.
    r.add<CameraFollow>("CameraFollow");
    r.add<MiniMapCameraFollow>("MiniMapCameraFollow");
    r.add<BikeUIControls>("BikeUIControls");
    r.add<JoystickEvent>("JoystickEvent");
    r.add<PlayerController>("PlayerController");
    r.add<PlayerManager>("PlayerManager");
    r.add<ObjectRotation>("ObjectRotation");
    r.add<ControlSetLayout>("ControlSetLayout");
    r.add<OneHandPlacement>("OneHandPlacement");
}

}  // namespace game
