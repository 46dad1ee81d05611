/*
 * Describes the class to the type system through its base alone; the signals are not registered.
 */
#include "services/EventManagerSingleton.h"

namespace game {

void EventManagerSingleton::describe(platform::TypeInfo<EventManagerSingleton>& t) {
    t.base<PersistentSingleton<EventManagerSingleton>>();
}

}  // namespace game
