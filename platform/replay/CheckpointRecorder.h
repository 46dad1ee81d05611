#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/replay/ReplayFormat.h"
#include "platform/replay/StateSnapshot.h"

namespace platform {

/// Keeps what the last checkpoint of a recording said about each object, and writes the next
/// checkpoint as the difference: objects that appeared (16-bit digest each), objects that went,
/// and for objects that changed their new digest and the digests of the parts that changed. A
/// ride where a few cars move costs some tens of bytes a second. Copyable, so that a file saved
/// in the middle of a recording can end on a checkpoint of its own without disturbing the next
/// regular one.
class CheckpointRecorder {
public:
    Checkpoint record(const StateSnapshot& now);

private:
    struct HandleHash {
        std::size_t operator()(const Handle& h) const {
            return (static_cast<std::size_t>(h.index) << 20) ^ h.generation;
        }
    };
    struct Known {
        std::uint32_t id = 0;
        std::uint64_t hash = 0;
        std::vector<std::uint64_t> parts;
        std::uint64_t seen = 0;
    };

    std::unordered_map<Handle, Known, HandleHash> known_;
    std::uint32_t nextId_ = 0;
    std::uint64_t pass_ = 0;
};

}  // namespace platform
