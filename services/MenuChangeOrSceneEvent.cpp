/*
 * Fills a screen-change event through the inherited setters after flagging it as direct; no name
 * is set.
 */
#include "services/MenuChangeOrSceneEvent.h"

namespace game {

MenuChangeOrSceneEvent::MenuChangeOrSceneEvent(const std::string& screenName,
                                               const std::string& screenClass) {
    isDirectApi = true;
    ScreenName(screenName);
    ScreenClass(screenClass);
}

}  // namespace game
