/*
 * Hides a child button at start when a stored preference is set, and logs a warning if the child
 * is absent.
 */
#include "services/RemoveAdsCheck.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/store/Prefs.h"

namespace game {

void RemoveAdsCheck::start() {
    platform::SceneObject* button = object().find("RemoveAdsBtn");
    if (button == nullptr) {
        platform::Log::warning("ADS: RemoveAdsCheck on \"" + object().path() +
                               "\" has no child \"RemoveAdsBtn\"; nothing to hide");
        return;
    }
    // Read once here; a value other than 1 leaves the button untouched.
    if (engine().prefs().getInt("RemoveAds") == 1) {
        button->setActive(false);
    }
}

}  // namespace game
