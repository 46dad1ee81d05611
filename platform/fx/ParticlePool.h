#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

/// The live particles of one emitter, one tight array per attribute, oldest first. The arrays
/// only ever grow (doubling, up to the emitter's limit), so once an effect has warmed up a frame
/// allocates nothing.
///
/// Ages and lifetimes are always kept: they alone decide how many particles live and when an
/// effect is over. Everything else (place, velocity, size, turn, tile) is kept only with
/// `motion` on, which a headless run leaves off because nothing is drawn.
struct ParticlePool {
    std::size_t count = 0;
    bool motion = true;

    std::vector<float> age;
    std::vector<float> life;
    std::vector<float> px, py, pz;
    std::vector<float> vx, vy, vz;
    std::vector<float> size;
    std::vector<float> rotation;  // radians
    std::vector<float> spin;      // radians per second
    std::vector<std::uint8_t> tile;

    /// Empties the pool; `keepMotion` says whether the next particles carry motion.
    void reset(bool keepMotion);
    std::size_t capacity() const { return age.size(); }
    /// Makes room for one more particle within `limit`; false when the pool is at the limit.
    bool makeRoom(std::size_t limit);
    /// Drops every particle whose age has reached its lifetime, keeping the others in order.
    void removeDead();

private:
    void grow(std::size_t capacity);
};

}  // namespace platform
