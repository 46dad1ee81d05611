#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace game {

/// The rider selection screen (build index 2) and its process-wide choice.
///
/// For now only the move on to the next screen: the rider carousel, its prices and purchases
/// and the earn-coins panel come with the rider models.
class PlayerSelection : public platform::Component {
public:
    platform::AudioClip buttonSound;

    /// The chosen rider, as an index from 0. The level dresses the rider with its skin.
    static int SelectCount;

    static void describe(platform::TypeInfo<PlayerSelection>& t);

    void start() override;

    /// Loads the scene of build index `levelno` + 1 and reports the chosen rider.
    void ChangeScene(int levelno);
};

}  // namespace game
