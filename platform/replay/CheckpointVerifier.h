#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/replay/ReplayFormat.h"
#include "platform/replay/StateSnapshot.h"

namespace platform {

/// The replay's side of the checkpoints: follows the recording's table of objects and digests
/// and compares it with the replay's own state. When the state hashes differ it names the first
/// object (in the world's order) whose digest differs, and the first part of it whose digest
/// differs from what that part last read in the recording.
class CheckpointVerifier {
public:
    /// Nothing when `now` matches `recorded`; otherwise what differs, as "object \"Player\"
    /// differs (position)" or "the static GamePlay.targetCount differs".
    std::optional<std::string> check(const Checkpoint& recorded, const StateSnapshot& now);

private:
    struct HandleHash {
        std::size_t operator()(const Handle& h) const {
            return (static_cast<std::size_t>(h.index) << 20) ^ h.generation;
        }
    };
    struct Known {
        Handle handle;
        std::string name;
        std::uint16_t expected = 0;
        std::vector<std::uint16_t> parts;
        std::uint64_t seen = 0;
    };

    std::unordered_map<Handle, std::uint32_t, HandleHash> ids_;
    std::unordered_map<std::uint32_t, Known> known_;
    std::uint32_t nextId_ = 0;
    std::uint64_t pass_ = 0;
};

}  // namespace platform
