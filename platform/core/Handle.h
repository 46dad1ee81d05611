#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace platform {

class Object;

/// An id plus a generation. The generation changes when the slot's object dies, so an old handle
/// stops resolving instead of pointing at whatever reuses the slot.
struct Handle {
    std::uint32_t index = 0;  // 0 is never a live slot
    std::uint32_t generation = 0;

    bool operator==(const Handle&) const = default;
    explicit operator bool() const { return index != 0; }
};

/// The process-wide table behind every handle. Slots live in fixed chunks that never move, so a
/// scene prepared on a worker thread can allocate while the main thread resolves.
class HandleTable {
public:
    static HandleTable& instance();

    Handle allocate(Object* object);
    void release(Handle handle);

    /// The live object behind `handle`, or nullptr once it is gone. Lock-free.
    Object* resolve(Handle handle) const {
        if (handle.index == 0) {
            return nullptr;
        }
        const Slot* chunk = chunks_[handle.index >> kChunkBits].load(std::memory_order_acquire);
        if (chunk == nullptr) {
            return nullptr;
        }
        const Slot& slot = chunk[handle.index & kChunkMask];
        if (slot.generation.load(std::memory_order_acquire) != handle.generation) {
            return nullptr;
        }
        return slot.object.load(std::memory_order_relaxed);
    }

    std::size_t liveCount() const;

private:
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kChunkMask = kChunkSize - 1;
    static constexpr std::uint32_t kMaxChunks = 4096;  // 16 million slots

    struct Slot {
        std::atomic<std::uint32_t> generation{1};
        std::atomic<Object*> object{nullptr};
    };

    HandleTable() = default;

    mutable std::mutex mutex_;
    std::array<std::atomic<Slot*>, kMaxChunks> chunks_{};
    std::vector<std::uint32_t> free_;
    std::uint32_t next_ = 1;
    std::size_t live_ = 0;
};

}  // namespace platform
