/*
 * Turns text handed in by scene data into a custom analytics event and passes it to
 * FireBaseAnalyticsManager.
 */
#include "services/fblistener.h"

#include <memory>

#include "menus/LevelSelection.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"

namespace game {

void fblistener::describe(platform::TypeInfo<fblistener>& t) {
    t.operation("FbString", &fblistener::FbString)
        .operation("FbStringGameplay", &fblistener::FbStringGameplay);
}

void fblistener::FbString(const std::string& fbString) {
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(fbString));
}

// The text must bring its own separator: with level 3 selected, "_Boost" is sent as
// "Level_3_Boost", while "Boost" gives "Level_3Boost".
void fblistener::FbStringGameplay(const std::string& fbString) {
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(
        "Level_" + std::to_string(LevelSelection::LevelSelect) + fbString));
}

}  // namespace game
