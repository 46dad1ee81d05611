#pragma once

#include "platform/core/Component.h"

namespace game {

/// Turns its object about its own up axis at a steady rate, in game time: the rider carousel's
/// display stand.
///
///     {"type": "Turntable", "degreesPerSecond": 30}
class Turntable : public platform::Component {
public:
    /// Positive turns counter-clockwise seen from above.
    float degreesPerSecond = 30;

    static void describe(platform::TypeInfo<Turntable>& t);

    void update() override;
};

}  // namespace game
