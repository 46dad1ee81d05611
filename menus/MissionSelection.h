#pragma once

#include "platform/core/Component.h"

namespace game {

/// The mission selection screen and its process-wide choice.
class MissionSelection : public platform::Component {
public:
    /// The chosen mission, from 1.
    static int MissionSelect;

    static void describe(platform::TypeInfo<MissionSelection>& t);
};

}  // namespace game
