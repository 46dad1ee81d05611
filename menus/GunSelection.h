#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace game {

/// The gun selection screen. For now only its ways out: the Back key (on Android) opens the
/// scene named "main", and its back control the scene before it. The five guns, their
/// purchases and the touch through a ray from the screen come with the gun sprites.
class GunSelection : public platform::Component {
public:
    platform::AudioClip bsound;

    static void describe(platform::TypeInfo<GunSelection>& t);

    void update() override;

    /// What touching the back object does: the scene at the build index before this one.
    void BackTouched();
};

}  // namespace game
