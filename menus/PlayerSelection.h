#pragma once

#include "platform/core/Component.h"

namespace game {

/// The rider selection screen and its process-wide choice.
class PlayerSelection : public platform::Component {
public:
    /// The chosen rider, as an index from 0. The level dresses the rider with its skin.
    static int SelectCount;

    static void describe(platform::TypeInfo<PlayerSelection>& t);
};

}  // namespace game
