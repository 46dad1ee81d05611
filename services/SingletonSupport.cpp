#include "services/SingletonSupport.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace game::singleton_detail {
namespace {

std::string shownPath(const platform::Component& c) {
    const std::string path = c.object().path();
    return path.empty() ? "an unnamed object" : "\"" + path + "\"";
}

}  // namespace

void retireDuplicate(platform::Component& duplicate, const platform::Component& kept) {
    platform::Log::info("SERVICES: a second " + duplicate.typeDesc().name() + " on " +
                        shownPath(duplicate) + " removes its object; the one on " +
                        shownPath(kept) + " stays");
    // Switched off before its first onEnable, so none of its other calls run this frame.
    duplicate.setEnabled(false);
    duplicate.engine().world().destroy(duplicate.object());
}

}  // namespace game::singleton_detail
