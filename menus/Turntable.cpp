/*
 * Turns its node about the y axis, scaled by frame time: 30 degrees per second over 0.1 s gives 3
 * degrees.
 */
#include "menus/Turntable.h"

#include "platform/core/Engine.h"

namespace game {

void Turntable::describe(platform::TypeInfo<Turntable>& t) {
    t.field("degreesPerSecond", &Turntable::degreesPerSecond);
}

void Turntable::update() {
    node().rotate({0, degreesPerSecond * engine().time().deltaTime(), 0});
}

}  // namespace game
