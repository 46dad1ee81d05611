/*
 * Stores the living particles: slots 0 to count - 1 are in use, and one index means the same
 * particle in each array. A caller asks makeRoom() first, then raises count and fills the slot
 * itself; removeDead() later closes the gaps.
 */
#include "platform/fx/ParticlePool.h"

#include <algorithm>

namespace platform {

void ParticlePool::reset(bool keepMotion) {
    count = 0;
    motion = keepMotion;
    // Growth without motion leaves these arrays shorter than age, so they catch up here.
    if (motion && px.size() < age.size()) {
        grow(age.size());
    }
}

bool ParticlePool::makeRoom(std::size_t limit) {
    if (count < capacity()) {
        return count < limit;
    }
    if (count >= limit) {
        return false;
    }
    // With limit 100 the capacity goes 32, 64, 100.
    grow(std::min(limit, std::max<std::size_t>(32, capacity() * 2)));
    return true;
}

void ParticlePool::grow(std::size_t n) {
    age.resize(n);
    life.resize(n);
    if (!motion) {
        return;
    }
    for (auto* a : {&px, &py, &pz, &vx, &vy, &vz, &size, &rotation, &spin}) {
        a->resize(n);
    }
    tile.resize(n);
}

void ParticlePool::removeDead() {
    std::size_t w = 0;
    const std::size_t n = count;
    // Most frames kill nobody; skip to the first death before copying anything.
    while (w < n && age[w] < life[w]) {
        ++w;
    }
    if (w == n) {
        return;
    }
    // w never passes r, so copying in place overwrites nothing still needed.
    for (std::size_t r = w + 1; r < n; ++r) {
        if (age[r] >= life[r]) {
            continue;
        }
        age[w] = age[r];
        life[w] = life[r];
        if (motion) {
            px[w] = px[r];
            py[w] = py[r];
            pz[w] = pz[r];
            vx[w] = vx[r];
            vy[w] = vy[r];
            vz[w] = vz[r];
            size[w] = size[r];
            rotation[w] = rotation[r];
            spin[w] = spin[r];
            tile[w] = tile[r];
        }
        ++w;
    }
    count = w;
}

}  // namespace platform
