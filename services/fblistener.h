#pragma once

#include <string>

#include "platform/core/Component.h"

namespace game {

/// Reports analytics events named in scene data: interface controls and animation events call
/// its operations with the text to send.
class fblistener : public platform::Component {
public:
    static void describe(platform::TypeInfo<fblistener>& t);

    /// Submits a custom event named `fbString`.
    void FbString(const std::string& fbString);
    /// Submits a custom event named "Level_" + the selected level + `fbString`.
    void FbStringGameplay(const std::string& fbString);
};

}  // namespace game
