#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EngineModule.h"

namespace platform {

class Engine;
class ParticleEmitter;
class RenderAssets;

/// Runs every active ParticleEmitter once a frame, after the updates and the scheduler, on
/// scaled time: a paused game (time scale 0) freezes every effect where it is. The same run
/// gives the same particles: each play draws from its emitter's own seeded random streams, and
/// emitters are stepped in the order they became active.
///
/// A headless run draws nothing, so it keeps only what decides how many particles live and for
/// how long (births, lifetimes, ages): isAlive() and destroyWhenDone behave exactly as in a
/// window, frame for frame, while places, velocities, sizes and turns are skipped.
///
/// The effect density (0..1, 1 by default; the quality settings lower it) scales every rate and
/// burst.
class EffectsModule final : public EngineModule {
public:
    /// `simulateMotion`: keep everything drawing needs; off for headless runs.
    explicit EffectsModule(Engine& engine, bool simulateMotion = true);
    ~EffectsModule() override;
    EffectsModule(const EffectsModule&) = delete;
    EffectsModule& operator=(const EffectsModule&) = delete;

    /// Scales emission; clamped to 0..1. Particles already alive stay.
    void setDensity(float density);
    float density() const { return density_; }

    /// Whether effects that start from now on keep places and motion (on in window mode).
    void setSimulateMotion(bool on) { simulateMotion_ = on; }
    bool simulatesMotion() const { return simulateMotion_; }

    /// Enabled emitters on active objects, in the order they became so.
    const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
    /// Living particles over every emitter.
    std::size_t liveParticles() const;

    void afterUpdate(Engine& engine) override;

private:
    friend class ParticleEmitter;

    void attach(ParticleEmitter& emitter);
    void detach(ParticleEmitter& emitter);
    /// A seed for an emitter that asks for none: a fixed sequence, so runs repeat.
    std::uint64_t nextSeed();
    /// Whether a texture name finds a file under content/textures (asked once per name).
    bool textureExists(const std::string& name);
    /// Logs `line` unless the very same line was logged before (a template's bad setting is
    /// told once, not once per copy).
    void report(const std::string& line);

    std::unique_ptr<RenderAssets> files_;
    std::vector<ParticleEmitter*> emitters_;
    std::map<std::string, bool> textures_;
    std::set<std::string> reported_;
    std::uint64_t seedCounter_ = 0;
    float density_ = 1;
    bool simulateMotion_ = true;
};

}  // namespace platform
