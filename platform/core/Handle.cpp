/*
 * Hands out and takes back the slots that let a Handle resolve to an object. Allocation and
 * release take one mutex, while resolve reads the same atomics without it. A released slot moves
 * to its next generation before it joins the free list, so handles to its former object stop
 * matching once it is reused.
 */
#include "platform/core/Handle.h"

#include <cassert>
#include <cstdlib>

namespace platform {

HandleTable& HandleTable::instance() {
    // Never destroyed: objects owned by statics may release their slots during exit.
    static HandleTable* table = new HandleTable();
    return *table;
}

Handle HandleTable::allocate(Object* object) {
    std::lock_guard lock(mutex_);
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = next_++;
        std::uint32_t chunkIndex = index >> kChunkBits;
        if (chunkIndex >= kMaxChunks) {
            std::abort();  // sixteen million live objects: a runaway spawner, not a data error
        }
        if (chunks_[chunkIndex].load(std::memory_order_relaxed) == nullptr) {
            // The release store pairs with the acquire load in resolve: a reader that sees the
            // chunk pointer also sees its slots constructed.
            chunks_[chunkIndex].store(new Slot[kChunkSize], std::memory_order_release);
        }
    }
    Slot& slot = chunks_[index >> kChunkBits].load(std::memory_order_relaxed)[index & kChunkMask];
    slot.object.store(object, std::memory_order_relaxed);
    ++live_;
    return Handle{index, slot.generation.load(std::memory_order_relaxed)};
}

void HandleTable::release(Handle handle) {
    if (handle.index == 0) {
        return;
    }
    std::lock_guard lock(mutex_);
    Slot& slot = chunks_[handle.index >> kChunkBits].load(std::memory_order_relaxed)
        [handle.index & kChunkMask];
    assert(slot.generation.load(std::memory_order_relaxed) == handle.generation);
    std::uint32_t next = handle.generation + 1;
    // Generation 0 is skipped on wrap-around, so no slot ever carries the generation of a default
    // Handle.
    if (next == 0) {
        next = 1;
    }
    slot.object.store(nullptr, std::memory_order_relaxed);
    slot.generation.store(next, std::memory_order_release);
    free_.push_back(handle.index);
    --live_;
}

std::size_t HandleTable::liveCount() const {
    std::lock_guard lock(mutex_);
    return live_;
}

}  // namespace platform
