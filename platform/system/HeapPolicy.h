#pragma once

#include <cstddef>

namespace platform {

/// Blocks at least this large get pages of their own from the system and give them back when
/// they are freed: decoded music, navigation tiles, a scene file's text.
inline constexpr std::size_t kLargeBlockBytes = std::size_t(1) << 20;

/// Sets how the C library's allocator treats large blocks, once for the process (the engine
/// does it when it starts). By default glibc raises its threshold for such blocks to the size
/// of each one freed, so after the first level's music had gone every later one was placed in
/// the shared heap, whose pages are not handed back while a smaller block lies above them: the
/// resident memory stepped up by megabytes from level to level though the game held no more.
/// A fixed threshold keeps them apart. Does nothing where the allocator is not glibc's.
void applyHeapPolicy();

/// Hands the heap's free pages back to the system (a couple of milliseconds). The scene
/// manager calls it some frames after a scene has replaced another: the last scene's memory is
/// free then, in pages spread through the heap that the allocator would otherwise keep, so
/// without it the resident memory creeps up with each level played though the game holds no
/// more. Does nothing where the allocator is not glibc's (others return free pages on their
/// own).
void releaseFreePages();

}  // namespace platform
