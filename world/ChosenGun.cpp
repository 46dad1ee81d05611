/*
 * Resolves the stored gun index to a RobotGun once at wake-up and copies that gun's settings onto
 * the robot's own components. The fallback is settled first, because the visibility loop and the
 * copying both depend on the final gun and index. After that the guns serve as data holders here:
 * the robot's components get the values and nothing is refreshed later.
 */
#include "world/ChosenGun.h"

#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/store/Prefs.h"
#include "world/RobotFollow.h"
#include "world/RobotGun.h"
#include "world/RobotPlay.h"

namespace game {

namespace {

// Returns null in three cases: the index is out of range, the reference is empty, or the object
// has no RobotGun. The caller treats them alike.
RobotGun* gunAt(const std::vector<platform::Ref<platform::SceneObject>>& guns, int i) {
    if (i < 0 || i >= static_cast<int>(guns.size())) {
        return nullptr;
    }
    platform::SceneObject* o = guns[static_cast<std::size_t>(i)].get();
    return o != nullptr ? o->getComponent<RobotGun>() : nullptr;
}

}  // namespace

void ChosenGun::describe(platform::TypeInfo<ChosenGun>& t) {
    t.field("guns", &ChosenGun::guns).field("armed", &ChosenGun::armed);
}

void ChosenGun::awake() {
    const int chosen = engine().prefs().getInt("TankSelected");
    RobotGun* gun = gunAt(guns, chosen);
    armed = chosen;
    if (gun == nullptr) {
        // With no usable gun at index 0 either, armed becomes -1 and the robot's components keep
        // their own values.
        gun = gunAt(guns, 0);
        armed = gun != nullptr ? 0 : -1;
        // Messages count guns from 1, so a stored index of 2 is reported as gun 3.
        platform::Log::warning("COMBAT: gun " + std::to_string(chosen + 1) + " is not on \"" +
                               object().path() + "\"; " +
                               (gun != nullptr ? "gun 1 fires" : "it keeps its own volley"));
    }
    for (int i = 0; i < static_cast<int>(guns.size()); ++i) {
        if (platform::SceneObject* o = guns[static_cast<std::size_t>(i)].get()) {
            // When armed is -1 no index matches, so every gun is hidden.
            o->setActive(i == armed);
        }
    }
    if (gun == nullptr) {
        return;
    }
    if (gun->muzzles.empty()) {
        platform::Log::warning("COMBAT: gun " + std::to_string(armed + 1) + " on \"" +
                               gun->object().path() + "\" has no muzzles; it fires nothing");
    }
    if (auto* robot = getComponent<RobotPlay>()) {
        robot->bulletPrefab = gun->bulletPrefab;
        robot->bulletSpawnPoints = gun->muzzles;
        robot->FireSpeed = gun->FireSpeed;
        robot->shootRate = gun->shootRate;
        robot->bulletSound = gun->bulletSound;
    } else {
        platform::Log::warning("COMBAT: ChosenGun on \"" + object().path() +
                               "\" has no RobotPlay to arm");
    }
    if (auto* follow = getComponent<RobotFollow>()) {
        // A range of zero or less means the gun sets none, and RobotFollow keeps its own.
        if (gun->aimRange > 0) {
            follow->aimRange = gun->aimRange;
        }
        // The robot aims along the line its rounds take: from the gun's muzzle, wherever on
        // the robot the gun sits.
        if (!gun->muzzles.empty() && gun->muzzles.front().get() != nullptr) {
            // Undoing the robot's rotation turns the world offset into the robot's own axes, so y
            // is the height along its up axis even if it wakes tilted. For an upright robot at
            // height 2 with a muzzle at 3.5, aimHeight is 1.5.
            const glm::vec3 offset = glm::inverse(node().rotation()) *
                                     (gun->muzzles.front().get()->position() - node().position());
            follow->aimHeight = offset.y;
        }
    }
}

}  // namespace game
