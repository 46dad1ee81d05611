/*
 * Gives the menu screens small helpers that accept unassigned references, so a layout may leave
 * out a button, text or sound without each caller testing for it. The number helpers turn a
 * control's name, or the static choices of the mission and level screens, into plain integers.
 * Nothing is kept here between calls.
 */
#include "menus/MenuSupport.h"

#include <charconv>
#include <memory>

#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "platform/ads/AdService.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"

namespace game::menu_support {

void submit(const std::string& name) {
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(name));
}

void show(const platform::Ref<platform::SceneObject>& object, bool visible) {
    if (platform::SceneObject* o = object.get()) {
        o->setActive(visible);
    }
}

void enableButton(platform::Button* button, bool enabled) {
    if (button != nullptr) {
        button->interactable = enabled;
    }
}

platform::Button* buttonOf(const platform::Ref<platform::SceneObject>& object) {
    platform::SceneObject* o = object.get();
    return o != nullptr ? o->getComponent<platform::Button>() : nullptr;
}

void setText(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (platform::Text* t = text.get()) {
        t->text = value;
    }
}

platform::Prefs& prefs() {
    return platform::engine().prefs();
}

platform::AdService* ads() {
    return platform::AdService::find();
}

// An AudioClip tests false when it holds no sound, so a screen without a clip or a player stays
// silent.
void click(platform::AudioSource* source, const platform::AudioClip& clip) {
    if (source != nullptr && clip) {
        source->playOneShot(clip);
    }
}

// The parse must use up the whole tail: "Mission3" from 7 gives 3, while "Mission3a" stops early
// and "Mission" has no tail, so both fall through to the error. A number too large for int is
// refused as well.
std::optional<int> numberAfter(std::string_view text, std::size_t from, std::string_view who) {
    int value = 0;
    if (text.size() > from) {
        const char* begin = text.data() + from;
        const char* end = text.data() + text.size();
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec == std::errc() && ptr == end) {
            return value;
        }
    }
    platform::Log::error("MENU: " + std::string(who) + ": \"" + std::string(text) +
                         "\" does not end in a number after its first " + std::to_string(from) +
                         " characters; the control does nothing");
    return std::nullopt;
}

// Each mission spans five consecutive global levels, so level 7 in mission 2 gives 7 - 10 + 5 = 2.
// Both statics must belong to the same choice for the result to lie in 1 to 5.
int levelPosition() {
    return LevelSelection::LevelSelect - 5 * MissionSelection::MissionSelect + 5;
}

}  // namespace game::menu_support
