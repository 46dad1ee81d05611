#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/fx/ColorKey.h"
#include "platform/fx/ParticleSimulation.h"

namespace platform {

class EffectsModule;

/// Where new particles start and which way they fly, in the emitter's own space.
/// Point: at the pivot, in every direction. Sphere: inside `shapeRadius`, outward. Cone: from
/// a disc of `shapeRadius` across `axis`, spreading up to `coneAngle` from it (more toward the
/// rim). Box: inside `boxSize`, along `axis`.
enum class EmissionShape : int { Point, Sphere, Cone, Box };
/// World: particles stay where they were born when the emitter moves (smoke behind a car).
/// Local: they move and turn with the emitter (an exhaust jet).
enum class SimulationSpace : int { World, Local };
/// Alpha: see-through, darkens what is behind (smoke). Additive: adds light (fire, sparks).
enum class ParticleBlend : int { Alpha, Additive };

/// A particle effect: smoke, fire, sparks, flashes. It holds the settings; the EffectsModule
/// runs every active emitter on scaled game time (a paused game freezes its effects) and the
/// renderer draws the particles as camera-facing quads.
///
/// An effect emits `rateOverTime` particles a second and the `bursts` ([time, count] pairs in
/// the cycle) for `duration` seconds after `startDelay`, over again while `loop` is on. Each
/// particle gets a lifetime, speed, size and turn picked between the two numbers of its start
/// range, flies off as the shape says, falls with `gravityModifier` times the world's gravity
/// (negative rises), slows with `drag` (per second), and changes size (`sizeOverLifetime`:
/// [time, factor] keys) and colour (`colorOverLifetime`: [time, r, g, b, a] keys, times 0 at
/// birth to 1 at death) as it ages. Sizes are in metres and do not follow the object's scale.
///
/// play(), stop() and clear() act on the emitters of the child objects too, and isAlive()
/// counts them, so an effect made of several emitters (fire, smoke, sparks) is one effect.
/// With `destroyWhenDone`, once the effect has played out and its last particle died, the
/// emitter removes its own object (and so the whole effect below it); a looping effect is never
/// done until stop() is called.
///
/// Settings are read every frame, so game code may change the rate or the colour of a running
/// effect; the two lifetime curves are baked when the effect plays. Bad values (negative rates,
/// lifetimes or sizes, an empty curve, an unknown texture, more than kMaxParticles) are clamped
/// or replaced when the effect plays, with one `FX:` line naming the object.
///
/// Scene or template file:
///
///     {"type": "ParticleEmitter", "rateOverTime": 12, "startLifetime": [2, 3],
///      "startSpeed": [1, 2], "startSize": [0.6, 1], "sizeOverLifetime": [[0, 0.5], [1, 2]],
///      "colorOverLifetime": [[0, 0.2, 0.2, 0.2, 0], [0.2, 0.2, 0.2, 0.2, 0.6],
///                            [1, 0.3, 0.3, 0.3, 0]],
///      "gravityModifier": -0.05, "shape": "Cone", "coneAngle": 15, "texture": "fx/smoke",
///      "textureSheet": [2, 2]}
///     {"type": "ParticleEmitter", "loop": false, "duration": 0.2, "rateOverTime": 0,
///      "bursts": [[0, 30]], "destroyWhenDone": true, "blending": "Additive", ...}
class ParticleEmitter : public Component {
public:
    /// The most particles one emitter may keep alive; larger limits are cut to it.
    static constexpr int kMaxParticles = 10000;

    // Emission.
    float rateOverTime = 10;
    /// [time in the cycle, count] pairs.
    std::vector<glm::vec2> bursts;
    /// Length of one cycle, in seconds.
    float duration = 5;
    bool loop = true;
    float startDelay = 0;
    /// Plays each time the emitter becomes enabled and active.
    bool playOnAwake = true;
    /// Births beyond this many living particles are skipped.
    int maxParticles = 1000;
    /// 0: a different, reproducible, seed each play; otherwise every play looks the same.
    int randomSeed = 0;
    /// Removes this object once the effect has played out and its particles have died.
    bool destroyWhenDone = false;

    // Particles at birth ([min, max] ranges).
    glm::vec2 startLifetime{1, 1};
    glm::vec2 startSpeed{5, 5};
    glm::vec2 startSize{1, 1};
    /// Degrees.
    glm::vec2 startRotation{0, 0};
    /// Degrees a second.
    glm::vec2 rotationSpeed{0, 0};
    /// Multiplies the colour over the lifetime.
    glm::vec4 startColor{1, 1, 1, 1};

    // Over the lifetime.
    std::vector<glm::vec2> sizeOverLifetime{{0, 1}, {1, 1}};
    std::vector<ColorKey> colorOverLifetime{{0, glm::vec4(1)}, {1, glm::vec4(1)}};
    float gravityModifier = 0;
    float drag = 0;

    // Shape.
    EmissionShape shape = EmissionShape::Cone;
    float shapeRadius = 0;
    /// Degrees from the axis, 0..90.
    float coneAngle = 25;
    glm::vec3 boxSize{1, 1, 1};
    /// The cone's and the box's direction, in the object's own space.
    glm::vec3 axis{0, 1, 0};
    /// Where the shape sits, from the object's pivot, in its own space.
    glm::vec3 shapeOffset{0, 0, 0};
    SimulationSpace simulationSpace = SimulationSpace::World;

    // Drawing.
    ParticleBlend blending = ParticleBlend::Alpha;
    /// A picture under content/textures ("fx/smoke"); empty: a soft round dot.
    std::string texture;
    /// Columns and rows of pictures in the texture; each particle shows one of them.
    glm::vec2 textureSheet{1, 1};
    /// Stretches each particle along its motion: seconds of travel its streak shows (sparks).
    float velocityStretch = 0;

    ParticleEmitter() = default;
    ~ParticleEmitter() override;

    /// Starts the effect from its beginning, with the emitters below it; one that is already
    /// emitting goes on. Does nothing while the object is inactive.
    void play();
    /// Ends emission here and below; the living particles run out their lives.
    void stop();
    /// Removes every particle here and below at once.
    void clear();
    /// Emitting, waiting out its start delay, or with particles alive (here or, with
    /// `withChildren`, in an emitter below).
    bool isAlive(bool withChildren = true) const;
    bool isEmitting() const { return attached() && sim_.emitting(); }
    /// Living particles of this emitter alone.
    std::size_t particleCount() const { return attached() ? sim_.count() : 0; }

    const ParticleSimulation& simulation() const { return sim_; }

    void onEnable() override;
    void onDisable() override;

    static void describe(TypeInfo<ParticleEmitter>& t);

private:
    friend class EffectsModule;

    bool attached() const { return module_ != nullptr; }
    bool aliveHere() const { return attached() && (sim_.emitting() || sim_.count() > 0); }
    void playSelf();
    /// Clamps or replaces bad settings; returns what was wrong ("" when nothing).
    std::string sanitize(EffectsModule& module);
    template <class F>
    void forEachBelow(F&& fn);

    EffectsModule* module_ = nullptr;
    ParticleSimulation sim_;
    bool played_ = false;
    bool doneReported_ = false;
};

}  // namespace platform
