/*
 * Ends a bullet's flight by its straight-line distance from where it was created.
 */
#include "world/BulletRange.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "world/BulletBlast.h"

namespace game {

void BulletRange::describe(platform::TypeInfo<BulletRange>& t) {
    t.field("range", &BulletRange::range);
}

void BulletRange::awake() {
    from_ = node().position();
}

void BulletRange::update() {
    // Checked once per update, so the burst happens at the first position at or beyond the range,
    // not exactly on it.
    if (spent_ || glm::distance(node().position(), from_) < range) {
        return;
    }
    spent_ = true;
    if (auto* blast = getComponent<BulletBlast>()) {
        blast->burst(node().position(), nullptr);
    }
    engine().world().destroy(object());
}

}  // namespace game
