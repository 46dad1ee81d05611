/*
 * Fires one weapon out of a list and steps round that list. Launching and switching both go
 * through current(), which refills an empty list from the object's hierarchy and writes the
 * clamped index back to currentWeapon before either uses it.
 */
#include "platform/packages/WeaponController.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/packages/AircraftWeapon.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void WeaponController::describe(TypeInfo<WeaponController>& t) {
    t.field("weapons", &WeaponController::weapons)
        .field("currentWeapon", &WeaponController::currentWeapon)
        .operation("launch", &WeaponController::launch)
        .operation("switchWeapon", &WeaponController::switchWeapon);
}

void WeaponController::awake() {
    gather();
}

void WeaponController::gather() {
    // Null entries go first, so a list holding nothing else counts as empty and is refilled, while
    // one live entry keeps the list as configured.
    std::erase_if(weapons, [](const Ref<AircraftWeapon>& w) { return !w; });
    if (weapons.empty()) {
        for (AircraftWeapon* w : object().getComponentsInChildren<AircraftWeapon>(true)) {
            weapons.emplace_back(w);
        }
    }
}

AircraftWeapon* WeaponController::current() {
    if (weapons.empty() || !weapons.front()) {
        gather();
    }
    if (weapons.empty()) {
        // The flag is not reset, so calling launch every frame logs this once.
        if (!reported_) {
            reported_ = true;
            Log::error("PACKAGES: \"" + object().path() +
                       "\": WeaponController has no weapon (no AircraftWeapon listed or on the "
                       "aircraft); it does not fire");
        }
        return nullptr;
    }
    const int n = static_cast<int>(weapons.size());
    // The list is not empty here, so the upper bound is at least 0; with three weapons, 7 becomes
    // 2 and -1 becomes 0.
    currentWeapon = std::clamp(currentWeapon, 0, n - 1);
    return weapons[static_cast<std::size_t>(currentWeapon)].get();
}

void WeaponController::launch() {
    AircraftWeapon* weapon = current();
    if (weapon == nullptr) {
        return;
    }
    const Rigidbody* body = object().getComponentInParent<Rigidbody>();
    weapon->fire(object(), body != nullptr ? body->velocity : glm::vec3(0));
}

void WeaponController::switchWeapon() {
    if (current() == nullptr) {
        return;
    }
    // With three weapons, index 2 wraps to 0.
    currentWeapon = (currentWeapon + 1) % static_cast<int>(weapons.size());
}

}  // namespace platform
