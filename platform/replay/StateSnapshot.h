#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Handle.h"

namespace platform {

class Engine;
class SceneObject;

/// The game's state at one moment, boiled down to hashes, for checkpoints of a recording.
///
/// What it covers, so that any difference in play shows:
/// - every scene object (those that survive scene loads first, then the scene's, depth first,
///   inactive and hidden ones included), each in parts: its state (path, tag, active flags,
///   which components it has and whether they are enabled), its local position, its local
///   rotation, its local scale (exact float bits), and one part per component holding every
///   registered field of it as text (numbers, flags, texts, lists and references by path);
/// - one entity of globals: the current scene, the game time and time scale, every prefs value,
///   and one part per registered static field (the level's counters, the menus' selections).
///
/// So whatever a future package registers (bodies, agents, vehicles) is covered as it lands.
/// What it leaves out on purpose: anything not registered (a module's private bookkeeping, the
/// sound mixer's voices, particles), which the game never reads back into play.
class StateSnapshot {
public:
    struct Entity {
        /// The object's handle; empty for the globals (always the first entity).
        Handle handle;
        /// Valid only until the world changes; for naming what differs.
        const SceneObject* object = nullptr;
        std::uint64_t hash = 0;
        std::vector<std::uint64_t> parts;
    };

    static StateSnapshot take(Engine& engine);

    std::uint64_t stateHash() const { return stateHash_; }
    const std::vector<Entity>& entities() const { return entities_; }

    /// "Canvas/Pause" or "(the globals)".
    std::string entityName(const Entity& entity) const;
    /// "position", "HealthManager", "the static GamePlay.targetCount"...
    std::string partName(const Entity& entity, std::size_t part) const;

    /// The 16 bits of a hash that checkpoints keep.
    static std::uint16_t digest16(std::uint64_t hash) {
        return static_cast<std::uint16_t>(hash ^ (hash >> 16) ^ (hash >> 32) ^ (hash >> 48));
    }

private:
    std::uint64_t stateHash_ = 0;
    std::vector<Entity> entities_;
    std::vector<std::string> globalNames_;
};

}  // namespace platform
