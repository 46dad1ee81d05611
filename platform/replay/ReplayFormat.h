#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Input.h"

namespace platform {

/// The pieces of a replay file (.mpreplay), as they are once read. The layout on disk:
///
///     "MPREPLAY" <version byte>
///     section*      kind byte, payload length (varint), payload, CRC-32 of kind and payload
///
/// Sections: one 'H' header first, then 'F' blocks of frames in order, then one 'E' end. Each
/// carries its own CRC-32, so damage is found (and named) before anything is played, and a file
/// cut short (the game was killed while recording) lacks its end and is refused as truncated.
namespace replay_format {
constexpr char kMagic[8] = {'M', 'P', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::uint8_t kVersion = 1;
constexpr std::uint8_t kHeader = 'H';
constexpr std::uint8_t kFrames = 'F';
constexpr std::uint8_t kEnd = 'E';
/// A frame block is closed after this many frames, so a killed recording loses at most these.
constexpr std::uint32_t kFramesPerBlock = 240;
constexpr std::uint32_t kDefaultCheckpointInterval = 60;
constexpr const char* kExtension = ".mpreplay";
}  // namespace replay_format

/// Where the recording started from and what made it.
struct ReplayHeader {
    std::string buildLabel;
    std::uint64_t buildBinary = 0;
    std::uint64_t contentHash = 0;
    std::uint64_t contentFiles = 0;
    /// A play script drove the run; its text is replayed command by command.
    bool scripted = false;
    bool recordedHeadless = true;
    double frameStep = 1.0 / 60.0;
    glm::ivec2 screen{1920, 1080};
    std::uint32_t checkpointInterval = replay_format::kDefaultCheckpointInterval;
    /// Loaded before the first frame; empty: the run began on an empty world.
    std::string startScene;
    /// Every registered static field, "Type.field" and its value as text, sorted by name.
    std::vector<std::pair<std::string, std::string>> statics;
    /// Every prefs key and value the run started from, sorted by key.
    std::vector<std::pair<std::string, int>> prefs;
    std::string scriptName;
    std::string scriptText;
    /// Seconds since 1970 when the recording began; shown, never used in play.
    std::int64_t recordedAt = 0;
};

/// What a background scene load showed the game at the end of one frame.
struct LoadView {
    std::uint64_t serial = 0;
    float progress = 0;
    bool prepared = false;
    bool failed = false;
    bool operator==(const LoadView&) const = default;
};

/// The state at a checkpoint: one hash of everything, plus small 16-bit digests of each object
/// and of its parts (sent only when they change) so that a replay that goes its own way can
/// name the first object that differs and how.
struct Checkpoint {
    struct Change {
        std::uint32_t id = 0;
        std::uint16_t digest = 0;
        /// Parts that changed since the last checkpoint: part index and its digest.
        std::vector<std::pair<std::uint32_t, std::uint16_t>> parts;
    };
    struct Appeared {
        std::uint16_t digest = 0;
        std::vector<std::uint16_t> parts;
    };
    std::uint64_t stateHash = 0;
    /// Objects seen for the first time, in the order they were met (they take the next ids):
    /// their digest and the digest of each of their parts.
    std::vector<Appeared> appeared;
    /// Ids of objects that are gone, ascending.
    std::vector<std::uint32_t> gone;
    /// Objects that changed, ascending by id.
    std::vector<Change> changed;
};

/// One frame: how long it was, what input arrived before it, and what the game did with it.
struct ReplayFrame {
    double delta = 0;
    std::vector<InputEvent> events;
    /// Interface buttons clicked in this frame (object paths), as a check.
    std::vector<std::string> clicks;
    /// Set when the scene changed at the end of this frame: its name and build index.
    std::optional<std::pair<std::string, int>> scene;
    std::vector<LoadView> loads;
    std::optional<Checkpoint> checkpoint;
};

struct ReplayEnd {
    std::uint64_t frames = 0;
    /// The state after the last frame.
    Checkpoint final;
    /// A window watching the file skips ahead to this frame (1-based; 0 or 1: from the start):
    /// a file saved with the "last two minutes" key holds the whole session, since the state
    /// at a later start could not be rebuilt.
    std::uint64_t watchFrom = 0;
};

}  // namespace platform
