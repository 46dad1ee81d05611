#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Ref.h"
#include "services/Singleton.h"

namespace platform {
class AudioSource;
}

namespace game {

/// Carries the player's settings into every scene, the level scenes included: the music and
/// sound volumes on every audio source (a looping source is music, any other sound), the
/// palette on the health bars and the enemies' minimap markers, and the interface size on the
/// level's pause button and health bar. One per process, from the first scene that holds it
/// on; it acts on each new scene and on each change of a setting.
class SettingsEffects : public Singleton<SettingsEffects> {
public:
    static void describe(platform::TypeInfo<SettingsEffects>& t);

    void update() override;

    /// Applies everything to the scene as it is now.
    void applyNow();

private:
    struct Voice {
        platform::Ref<platform::AudioSource> source;
        float volume = 1;  // as the scene set it: the level at 100 %
    };

    void applyVolumes();
    void applyPalette();
    void applyLevelHud();

    std::vector<Voice> voices_;
    platform::Ref<platform::SceneObject> sceneMark_;
    std::uint64_t revision_ = 0;
};

}  // namespace game
