#include "world/EnemyDead.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace game {

namespace {

bool carries(const platform::SceneObject& o, const platform::TypeDesc& type) {
    if (o.getComponent(type) != nullptr) {
        return true;
    }
    for (const auto& child : o.children()) {
        if (carries(*child, type)) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EnemyDead::describe(platform::TypeInfo<EnemyDead>& t) {
    t.base<platform::AircraftDeathHook>();
}

void EnemyDead::OnDead(platform::SceneObject* killer) {
    if (killer == nullptr) {
        return;
    }
    // The aircraft controls are found by their registered name, so this hook does not depend on
    // the rider-controls code that defines them.
    const platform::TypeDesc* controller =
        platform::TypeRegistry::instance().find("PlayerController");
    if (controller != nullptr && carries(*killer, *controller)) {
        platform::Log::info("Yes");
    }
}

}  // namespace game
