/*
 * Polls NavMeshMovement::isReached each frame and begins the chase on the first frame that finds
 * it true. From there control leaves the frame loop: a delayed call by name brings Play, which
 * looks up the manager in the world and passes the cut-scene on to it. The animComp flag separates
 * the two phases, and ChaseStage reads it through chaseStarted to time its own effects.
 */
#include "menus/AnimationScene.h"

#include "menus/AnimationManager.h"
#include "menus/MenuSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/packages/CarAIController.h"
#include "platform/render/Camera.h"
#include "world/NavMeshMovement.h"

namespace game {

namespace {
constexpr double kChaseSeconds = 4;
constexpr const char* kChaseCamera = "CarActionCam";
constexpr const char* kSceneManager = "SceneManager";
}  // namespace

void AnimationScene::describe(platform::TypeInfo<AnimationScene>& t) {
    t.field("Robbers", &AnimationScene::Robbers)
        .field("animComp", &AnimationScene::animComp)
        .operation("Play", &AnimationScene::Play);
}

void AnimationScene::awake() {
    engine().time().setTimeScale(1);
}

void AnimationScene::update() {
    if (NavMeshMovement::isReached && !animComp) {
        startChase();
    }
}

void AnimationScene::startChase() {
    menu_support::show(Robbers, false);
    for (platform::CarAIController* car :
         engine().world().findObjectsOfType<platform::CarAIController>()) {
        car->setEnabled(true);
    }
    platform::SceneObject* cam = engine().world().find(kChaseCamera);
    platform::Camera* camera = cam ? cam->getComponent<platform::Camera>() : nullptr;
    // A missing camera is logged but does not stop the start, so the delayed hand-over below is
    // still scheduled.
    if (camera != nullptr) {
        camera->setEnabled(true);
    } else {
        platform::Log::warning(
            std::string("CUTSCENE: ") +
            (cam ? "\"CarActionCam\" has no Camera" : "no active object named \"CarActionCam\"") +
            "; the chase is watched through the camera before it");
    }
    // isReached may stay true for many frames; without this flag update would start the chase
    // again and queue another Play on each of them.
    animComp = true;
    invoke("Play", kChaseSeconds);
}

void AnimationScene::Play() {
    // After a skip the delayed call ends here, so the manager is not asked a second time.
    if (AnimationManager::isSkipped) {
        return;
    }
    platform::SceneObject* holder = engine().world().find(kSceneManager);
    AnimationManager* manager = holder ? holder->getComponent<AnimationManager>() : nullptr;
    if (manager == nullptr) {
        platform::Log::error(std::string("CUTSCENE: ") +
                             (holder ? "\"SceneManager\" has no AnimationManager"
                                     : "no active object named \"SceneManager\"") +
                             "; the cut-scene cannot hand over");
        return;
    }
    manager->Play();
}

}  // namespace game
