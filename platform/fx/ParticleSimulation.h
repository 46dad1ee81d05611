#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "platform/fx/FxRandom.h"
#include "platform/fx/ParticleCurves.h"
#include "platform/fx/ParticlePool.h"

namespace platform {

class ParticleEmitter;

/// The running state of one emitter: its clock, its random streams and its particles. The
/// EffectsModule steps it once a frame with the emitter's settings.
///
/// Births are placed exactly in time: a particle born part-way through a frame is aged by the
/// rest of that frame and, in world space, starts where the emitter was at that moment, so a
/// rate of 50 a second gives the same particles at 30 and at 60 frames a second and a fast
/// exhaust leaves a continuous trail. Lifetimes come from a random stream of their own, so a
/// run that leaves motion out (headless) sees the very same births and deaths as one that
/// draws.
class ParticleSimulation {
public:
    /// Starts emission from the beginning of the effect (its start delay first). Particles
    /// already alive stay. `motion`: keep places, velocities and the rest, not only ages.
    void play(std::uint64_t seed, bool motion, const ParticleEmitter& settings);
    /// Ends emission; the living particles run out their lives.
    void stop() { emitting_ = false; }
    /// Removes every particle at once.
    void clear() { pool_.reset(pool_.motion); }

    /// Advances `dt` scaled seconds with the emitter at `world` and emission scaled by `density`.
    void step(const ParticleEmitter& settings, const glm::mat4& world, float dt, float density);

    /// Still emitting or waiting out its start delay.
    bool emitting() const { return emitting_; }
    std::size_t count() const { return pool_.count; }
    /// Seconds of effect time since play().
    double time() const { return time_; }

    const ParticlePool& pool() const { return pool_; }
    const ParticleCurves& curves() const { return curves_; }
    /// The box holding every particle's centre after the last step (world space, or the
    /// emitter's own space when it simulates locally); only kept with motion on.
    glm::vec3 boundsMin() const { return boundsMin_; }
    glm::vec3 boundsMax() const { return boundsMax_; }
    /// Biggest size any particle of this play can reach.
    float maxSize() const { return maxSize_; }

private:
    struct Frame;

    void advance(const Frame& f);
    void emit(const Frame& f);
    void spawn(const Frame& f, double birth);

    ParticlePool pool_;
    ParticleCurves curves_;
    FxRandom lifeRandom_;
    FxRandom shapeRandom_;
    double time_ = 0;
    double rateCarry_ = 0;
    double burstCarry_ = 0;
    glm::vec3 lastOrigin_{0};
    bool hasOrigin_ = false;
    bool emitting_ = false;
    glm::vec3 boundsMin_{0};
    glm::vec3 boundsMax_{0};
    float maxSize_ = 0;
};

}  // namespace platform
