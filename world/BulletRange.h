#pragma once

#include <glm/glm.hpp>

#include "platform/core/Component.h"

namespace game {

/// How far a round carries: once its bullet is `range` metres from where it was fired it is
/// spent (a shotgun's pellets lose their bite within a street's width). A round with a
/// BulletBlast bursts there; any other simply goes.
///
///     {"type": "BulletRange", "range": 24}
class BulletRange : public platform::Component {
public:
    /// Metres from the muzzle.
    float range = 100;

    void awake() override;
    void update() override;

    static void describe(platform::TypeInfo<BulletRange>& t);

private:
    glm::vec3 from_{0};
    bool spent_ = false;
};

}  // namespace game
