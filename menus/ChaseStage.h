#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
class ParticleEmitter;
class Text;
}  // namespace platform

namespace game {

class AnimationScene;

/// What one chase of the cut-scene brings along besides its street, cars and cameras (the
/// object it sits on is an element of AnimationManager.Animations): its robbers, who wait in
/// the scene's robbers' group and come out with the chase; the title card ("LEVEL 7",
/// "Downtown"), shown for `titleSeconds` and then faded out (or until the chase starts); the
/// story told along the bottom, one line every `lineSeconds`, and `chaseLine` once the chase is on;
/// and the engines, tyres and smoke of its start.
class ChaseStage : public platform::Component {
public:
    /// This chase's robbers (in the scene's robbers' group), shown and hidden with the chase.
    platform::Ref<platform::SceneObject> robbers;
    /// The title card and its two lines (each text with its shadow): "LEVEL" and the level's
    /// number are written into `levelTitle` (nothing before a level is chosen), `district`
    /// into `districtTitle`.
    platform::Ref<platform::SceneObject> titleCard;
    std::vector<platform::Ref<platform::Text>> levelTitle;
    std::vector<platform::Ref<platform::Text>> districtTitle;
    std::string district;
    float titleSeconds = 3;
    /// The story line under the picture.
    platform::Ref<platform::Text> subtitle;
    std::vector<std::string> lines;
    float lineSeconds = 2.5f;
    std::string chaseLine;
    /// Started when the chase starts (loops as their sources say).
    std::vector<platform::Ref<platform::AudioSource>> chaseSounds;
    /// Played when the chase starts (the tyres' smoke).
    std::vector<platform::Ref<platform::ParticleEmitter>> chaseEffects;

    static void describe(platform::TypeInfo<ChaseStage>& t);

    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void fadeTitle(float alpha);

    float shownFor_ = 0;
    bool chaseSeen_ = false;
    platform::Ref<AnimationScene> scene_;
    // The title card's texts and images with the colours they were made with.
    std::vector<std::pair<platform::Ref<platform::Component>, glm::vec4>> titleParts_;
};

}  // namespace game
