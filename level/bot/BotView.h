#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Ref.h"

namespace platform {
class Engine;
class SceneObject;
}  // namespace platform

namespace game {

/// What the player of a level sees, as the level-playing bot reads it each frame and nothing
/// more: the screens and panels showing (the briefing, a story board, the results), the play
/// screen's texts (time left, targets left, health, the speedometer), the player's own vehicle
/// on screen, the targets the minimap shows (its markers of enemies, pinned to the rim when far
/// away), and the things in the street ahead within sight (traffic, barriers, gangster cars).
class BotView {
public:
    /// A target as the minimap shows it.
    struct Target {
        platform::Ref<platform::SceneObject> object;
        /// Where it is, and the middle of it (what to aim at).
        glm::vec3 position{0};
        glm::vec3 aim{0};
        /// A car's gunner (a target that drives), an aircraft, or one on foot.
        bool driving = false;
        bool flying = false;
    };
    /// Something in the street to keep clear of: where, and about how far it reaches.
    struct Hazard {
        glm::vec3 position{0};
        float radius = 1;
    };

    explicit BotView(platform::Engine& engine);

    /// Looks again.
    void look();

    // ---- the screens ----
    /// A panel of the level (a path) that shows now; empty when none.
    std::string briefingPlay;  // the briefing's Play button
    std::string storySkip;     // a story board's skip button
    bool won = false;
    bool lost = false;
    bool playing = false;  // the play screen shows
    // ---- the play screen's texts ----
    std::optional<int> targetsLeft;
    std::optional<float> timeLeft;
    std::optional<float> health;
    /// The speedometer, metres per second.
    float speed = 0;
    // ---- the world ----
    bool flying = false;
    bool haveSelf = false;
    glm::vec3 position{0};
    glm::vec3 forward{0, 0, 1};
    std::vector<Target> targets;
    std::vector<Hazard> hazards;
    /// The level scene's name.
    std::string scene;

    /// How far ahead things in the street are seen, metres.
    static constexpr float kSight = 60;

    /// "1:25" as seconds; nothing for a text that is not a clock.
    static std::optional<float> parseClock(const std::string& text);

private:
    bool shows(const char* path) const;
    std::optional<std::string> textAt(const char* path) const;
    void lookAtScreens();
    void lookAtWorld();

    platform::Engine& engine_;
};

}  // namespace game
