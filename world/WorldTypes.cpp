#include "world/WorldTypes.h"

#include "platform/core/TypeRegistry.h"
#include "world/BikeUIControls.h"
#include "world/BulletBlast.h"
#include "world/BulletRange.h"
#include "world/BulletScript.h"
#include "world/CameraFollow.h"
#include "world/CarDestruction.h"
#include "world/CarsWaypoint.h"
#include "world/ChosenGun.h"
#include "world/ChosenRider.h"
#include "world/ControlSetLayout.h"
#include "world/DamageHandler.h"
#include "world/EnemyAI.h"
#include "world/EnemyDead.h"
#include "world/EnemyDown.h"
#include "world/EnemyPilot.h"
#include "world/EngineSound.h"
#include "world/HitCheck.h"
#include "world/JoystickEvent.h"
#include "world/LookAt.h"
#include "world/MiniMapCameraFollow.h"
#include "world/MoveTowards.h"
#include "world/NavMeshMovement.h"
#include "world/ObjectRotation.h"
#include "world/OneHandPlacement.h"
#include "world/PlayScreen.h"
#include "world/PlayerController.h"
#include "world/PlayerManager.h"
#include "world/RobotFollow.h"
#include "world/RobotGun.h"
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
    // What the level scenes put together from the above: the robot's flight beside the rider,
    // the enemies' ends, the aircraft's pilots, the engines' sound, the chosen rider's figure
    // and the play screen's read-outs.
    r.add<RobotFollow>("RobotFollow");
    r.add<EnemyDown>("EnemyDown");
    r.add<EnemyPilot>("EnemyPilot");
    r.add<EngineSound>("EngineSound");
    r.add<ChosenRider>("ChosenRider");
    r.add<PlayScreen>("PlayScreen");
    // The robot's guns: the five of the gun selection, the chosen one armed, and what their
    // rounds do beyond a bullet's hit (how far they carry, the rocket's blast).
    r.add<RobotGun>("RobotGun");
    r.add<ChosenGun>("ChosenGun");
    r.add<BulletRange>("BulletRange");
    r.add<BulletBlast>("BulletBlast");
}

}  // namespace game
