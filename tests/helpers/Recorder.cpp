/*
 * Holds the call list that all Recorders share, and makes the two test components known to the
 * type registry.
 */
#include "helpers/Recorder.h"

#include "platform/core/TypeRegistry.h"

namespace test {

// Made on first use and never emptied here, so entries stay for the whole process unless a test
// clears them.
std::vector<std::string>& Recorder::events() {
    static std::vector<std::string> e;
    return e;
}

void Recorder::describe(platform::TypeInfo<Recorder>& t) {
    t.field("label", &Recorder::label)
        .field("recordUpdates", &Recorder::recordUpdates)
        .field("damage", &Recorder::damage)
        .field("other", &Recorder::other)
        .field("peer", &Recorder::peer)
        .field("peers", &Recorder::peers)
        .operation("Ping", &Recorder::Ping)
        .operation("ApplyDamage", &Recorder::ApplyDamage)
        .operation("Say", &Recorder::Say);
}

void Recorder::registerType() {
    platform::TypeRegistry::instance().add<Recorder>("Recorder");
    platform::TypeRegistry::instance().add<DamageTaker>("DamageTaker");
}

}  // namespace test
