/*
 * Runs one emitter's particles forward in time. play() seeds the random streams, bakes the curves
 * and rewinds the clock; step() then copies the settings into a Frame, ages and moves the living
 * particles, adds the births that fall inside the step, and removes the dead. Fractions of a
 * particle are carried between steps, so the birth count follows the rate and not the frame
 * length. When the pool keeps no motion, ages and lifetimes are still worked out, but places,
 * velocities and bounds are skipped.
 */
#include "platform/fx/ParticleSimulation.h"

#include <algorithm>
#include <cmath>

#include "platform/fx/ParticleEmitter.h"

namespace platform {
namespace {

constexpr float kGravity = 9.81f;
constexpr float kTwoPi = 6.2831853f;
// A loop shorter than this would spin through cycles without end.
constexpr double kMinCycle = 0.01;
// More cycles than this in one frame (a tiny loop after a long stall) are dropped.
constexpr int kMaxCyclesPerFrame = 64;

float finiteOr(float v, float fallback) {
    return std::isfinite(v) ? v : fallback;
}

glm::vec2 range(glm::vec2 r, float lo) {
    return {std::max(finiteOr(r.x, lo), lo), std::max(finiteOr(r.y, lo), lo)};
}

glm::vec2 anyRange(glm::vec2 r) {
    return {finiteOr(r.x, 0), finiteOr(r.y, 0)};
}

// Equal slices of z cover equal areas of a sphere, so a uniform z and angle spread directions
// evenly. The max() keeps rounding from putting a negative number under the root.
glm::vec3 unitVector(FxRandom& rng) {
    float z = rng.range(-1, 1);
    float a = rng.unit() * kTwoPi;
    float r = std::sqrt(std::max(0.0f, 1 - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

}  // namespace

// What one step needs, read once from the settings (clamped, so a bad value set by a script
// while the effect runs cannot hurt) and the emitter's place.
struct ParticleSimulation::Frame {
    float dt = 0;
    float density = 1;
    double rate = 0;
    double duration = 1;
    double delay = 0;
    bool loop = false;
    std::size_t limit = 0;
    glm::vec2 lifetime{1};
    // From here to `turn`, all but `local` are filled only when the pool keeps motion; without it,
    // advance() and spawn() return before reading them.
    glm::vec2 speed{0};
    glm::vec2 size{1};
    glm::vec2 rotation{0};
    glm::vec2 spin{0};
    float drag = 0;
    glm::vec3 gravity{0};
    EmissionShape shape = EmissionShape::Point;
    float radius = 0;
    float coneAngle = 0;
    glm::vec3 box{0};
    glm::vec3 offset{0};
    glm::vec3 axis{0, 1, 0};
    glm::vec3 side{1, 0, 0};
    glm::vec3 across{0, 0, 1};
    int tiles = 1;
    bool local = false;
    glm::mat3 turn{1};
    glm::vec3 origin{0};
    glm::vec3 lastOrigin{0};
    // Borrowed from the emitter's settings, so a Frame must not outlive the step() that built it.
    const std::vector<glm::vec2>* bursts = nullptr;
};

void ParticleSimulation::play(std::uint64_t seed, bool motion, const ParticleEmitter& s) {
    // Lifetimes draw from their own stream, so the shape draws, made only with motion on, cannot
    // shift them.
    lifeRandom_.reseed(seed, 1);
    shapeRandom_.reseed(seed, 2);
    if (motion != pool_.motion) {
        pool_.reset(motion);
    }
    curves_.bake(s.sizeOverLifetime, s.colorOverLifetime);
    time_ = 0;
    rateCarry_ = 0;
    // Thinned-out bursts round to the nearest whole particle.
    burstCarry_ = 0.5;
    // The next step() then takes its current place as the previous one, so no births are strewn
    // along the way from where the emitter last was.
    hasOrigin_ = false;
    emitting_ = true;
}

void ParticleSimulation::step(const ParticleEmitter& s, const glm::mat4& world, float dt,
                              float density) {
    // Written as !(dt > 0) so that NaN is refused too; spawn() divides by dt.
    if (!(dt > 0) || !std::isfinite(dt)) {
        return;
    }
    Frame f;
    f.dt = dt;
    f.density = std::clamp(finiteOr(density, 1), 0.0f, 1.0f);
    f.rate = std::max(finiteOr(s.rateOverTime, 0), 0.0f);
    f.duration = std::max(static_cast<double>(finiteOr(s.duration, 1)), kMinCycle);
    f.delay = std::max(finiteOr(s.startDelay, 0), 0.0f);
    f.loop = s.loop;
    f.limit = static_cast<std::size_t>(
        std::clamp(s.maxParticles, 0, static_cast<int>(ParticleEmitter::kMaxParticles)));
    f.lifetime = range(s.startLifetime, 0);
    f.bursts = &s.bursts;
    f.origin = glm::vec3(world[3]);
    f.lastOrigin = hasOrigin_ ? lastOrigin_ : f.origin;
    f.local = s.simulationSpace == SimulationSpace::Local;
    if (pool_.motion) {
        f.speed = anyRange(s.startSpeed);
        f.size = range(s.startSize, 0);
        f.rotation = glm::radians(anyRange(s.startRotation));
        f.spin = glm::radians(anyRange(s.rotationSpeed));
        f.drag = std::max(finiteOr(s.drag, 0), 0.0f);
        f.shape = s.shape;
        f.radius = std::max(finiteOr(s.shapeRadius, 0), 0.0f);
        f.coneAngle = glm::radians(std::clamp(finiteOr(s.coneAngle, 0), 0.0f, 90.0f));
        f.box = glm::abs(glm::vec3(finiteOr(s.boxSize.x, 0), finiteOr(s.boxSize.y, 0),
                                   finiteOr(s.boxSize.z, 0)));
        f.offset = glm::vec3(finiteOr(s.shapeOffset.x, 0), finiteOr(s.shapeOffset.y, 0),
                             finiteOr(s.shapeOffset.z, 0));
        glm::vec3 axis = s.axis;
        float len = glm::length(axis);
        f.axis = std::isfinite(len) && len > 1e-6f ? axis / len : glm::vec3(0, 1, 0);
        // The helper must not be nearly parallel to the axis, or the cross product would vanish.
        // For axis (0, 1, 0) it is (1, 0, 0), giving side (0, 0, 1) and across (1, 0, 0).
        glm::vec3 helper = std::abs(f.axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
        f.side = glm::normalize(glm::cross(helper, f.axis));
        f.across = glm::cross(f.axis, f.side);
        int cols = static_cast<int>(std::clamp(finiteOr(s.textureSheet.x, 1), 1.0f, 16.0f));
        int rows = static_cast<int>(std::clamp(finiteOr(s.textureSheet.y, 1), 1.0f, 16.0f));
        f.tiles = cols * rows;
        f.turn = glm::mat3(world);
        glm::vec3 g(0, -kGravity * finiteOr(s.gravityModifier, 0), 0);
        if (f.local) {
            // Gravity pulls down in the world, whichever way the emitter is turned.
            float det = glm::determinant(f.turn);
            // A matrix flattened by a zero scale has no inverse, so gravity is left out then.
            g = std::abs(det) > 1e-12f ? glm::inverse(f.turn) * g : glm::vec3(0);
        }
        f.gravity = g;
        maxSize_ = std::max(f.size.x, f.size.y) * curves_.maxSize();
        // Starting inside out lets the first particle set both corners. The bounds cover particle
        // centres only, not their size.
        boundsMin_ = glm::vec3(INFINITY);
        boundsMax_ = glm::vec3(-INFINITY);
    }

    // Living particles move first, because spawn() already ages newborns up to the end of the step
    // and they must not age twice. Removal comes last, so it also drops newborns whose lifetime
    // ended within the step.
    advance(f);
    if (emitting_) {
        emit(f);
    }
    pool_.removeDead();
    if (pool_.motion && pool_.count == 0) {
        boundsMin_ = boundsMax_ = f.local ? glm::vec3(0) : f.origin;
    }
    lastOrigin_ = f.origin;
    hasOrigin_ = true;
}

void ParticleSimulation::advance(const Frame& f) {
    const std::size_t n = pool_.count;
    const float dt = f.dt;
    float* age = pool_.age.data();
    if (!pool_.motion) {
        for (std::size_t i = 0; i < n; ++i) {
            age[i] += dt;
        }
        return;
    }
    // The exponential makes drag alone independent of frame length: with drag 1, two steps of 0.5
    // s keep 0.61 * 0.61 = 0.37 of the speed, as one step of 1 s does.
    const float keep = f.drag > 0 ? std::exp(-f.drag * dt) : 1.0f;
    const glm::vec3 dv = f.gravity * dt;
    float* px = pool_.px.data();
    float* py = pool_.py.data();
    float* pz = pool_.pz.data();
    float* vx = pool_.vx.data();
    float* vy = pool_.vy.data();
    float* vz = pool_.vz.data();
    float* rot = pool_.rotation.data();
    const float* spin = pool_.spin.data();
    glm::vec3 lo = boundsMin_, hi = boundsMax_;
    for (std::size_t i = 0; i < n; ++i) {
        vx[i] = vx[i] * keep + dv.x;
        vy[i] = vy[i] * keep + dv.y;
        vz[i] = vz[i] * keep + dv.z;
        px[i] += vx[i] * dt;
        py[i] += vy[i] * dt;
        pz[i] += vz[i] * dt;
        rot[i] += spin[i] * dt;
        age[i] += dt;
        lo = glm::min(lo, glm::vec3(px[i], py[i], pz[i]));
        hi = glm::max(hi, glm::vec3(px[i], py[i], pz[i]));
    }
    boundsMin_ = lo;
    boundsMax_ = hi;
}

void ParticleSimulation::emit(const Frame& f) {
    // Effect time runs from play(); `u` is time since the start delay ended.
    const double t0 = time_;
    const double t1 = time_ + f.dt;
    // Set before any spawn(), which reads time_ as the end of the step.
    time_ = t1;
    const double u0 = t0 - f.delay;
    const double u1 = t1 - f.delay;
    if (u1 <= 0) {
        return;
    }
    const double d = f.duration;

    if (f.rate > 0 && f.density > 0) {
        // From a to b the rate applies: after the delay and, with loop off, before the duration
        // ends.
        const double a = std::max(u0, 0.0);
        const double b = f.loop ? u1 : std::min(u1, d);
        if (b > a) {
            const double r = f.rate * f.density;
            const double total = rateCarry_ + r * (b - a);
            const double whole = std::floor(total);
            // Births beyond the free room are lost anyway; do not walk through them.
            const double room = static_cast<double>(f.limit) + 1;
            const auto n = static_cast<long>(std::min(whole, room));
            for (long k = 0; k < n; ++k) {
                // Birth k falls where the running total reaches k + 1. With r 10, a step of 0.25 s
                // and no carry, the total is 2.5: births at 0.1 and 0.2, and 0.5 carried. The next
                // step's first birth is then at 0.25 + 0.5 / 10 = 0.3.
                spawn(f, a + (static_cast<double>(k) + 1 - rateCarry_) / r);
            }
            rateCarry_ = total - whole;
        }
    }

    if (!f.bursts->empty() && f.density > 0) {
        auto fire = [&](double at, float count) {
            if (!(count > 0) || !std::isfinite(count)) {
                return;
            }
            // A burst of 5 at density 0.5 adds 2.5 to the initial 0.5 and fires 3, carrying 0; the
            // next fires 2 and carries 0.5, so the average stays 2.5.
            const double total = burstCarry_ + static_cast<double>(count) * f.density;
            const double whole = std::floor(total);
            burstCarry_ = total - whole;
            const auto n = static_cast<long>(std::min(whole, static_cast<double>(f.limit) + 1));
            for (long k = 0; k < n; ++k) {
                spawn(f, at);
            }
        };
        // A step may cross the end of a cycle: with d 1, u0 0.9 and u1 1.1, cycles 0 and 1 are
        // both visited.
        const long first = f.loop ? static_cast<long>(std::floor(std::max(u0, 0.0) / d)) : 0;
        const long last = f.loop ? static_cast<long>(std::floor(u1 / d)) : 0;
        for (long c = std::max(first, last - kMaxCyclesPerFrame); c <= last; ++c) {
            for (glm::vec2 burst : *f.bursts) {
                double at = static_cast<double>(c) * d +
                            std::clamp(static_cast<double>(finiteOr(burst.x, 0)), 0.0, d);
                // The window is half open, so a burst on the border of two steps belongs to the
                // later one and does not fire twice.
                if (at >= u0 && at < u1) {
                    fire(at, burst.y);
                }
            }
        }
    }

    // Strictly greater, so a burst at exactly d has had its step before emission ends.
    if (!f.loop && u1 > d) {
        emitting_ = false;
    }
}

void ParticleSimulation::spawn(const Frame& f, double birth) {
    if (!pool_.makeRoom(f.limit)) {
        return;
    }
    const std::size_t i = pool_.count++;
    const double u1 = time_ - f.delay;
    const float age = static_cast<float>(std::max(u1 - birth, 0.0));
    pool_.age[i] = age;
    pool_.life[i] = lifeRandom_.range(f.lifetime.x, f.lifetime.y);
    if (!pool_.motion) {
        return;
    }

    FxRandom& rng = shapeRandom_;
    glm::vec3 p(0), dir(0, 1, 0);
    switch (f.shape) {
        case EmissionShape::Point:
            dir = unitVector(rng);
            break;
        case EmissionShape::Sphere:
            dir = unitVector(rng);
            // The cube root spreads starts evenly through the volume; without it they would crowd
            // at the centre.
            p = dir * (f.radius * std::cbrt(rng.unit()));
            break;
        case EmissionShape::Cone: {
            // Place and spread share the same radial fraction, so particles from the rim fly
            // out at the full angle and the cone keeps a clean outline.
            float a = rng.unit() * kTwoPi;
            // The square root spreads starts evenly over the disc. A draw of 0.25 gives s 0.5:
            // with radius 2 and a 30 degree cone, the particle starts 1 from the axis and leans 15
            // degrees.
            float s = std::sqrt(rng.unit());
            glm::vec3 radial = std::cos(a) * f.side + std::sin(a) * f.across;
            p = radial * (f.radius * s);
            float theta = f.coneAngle * s;
            dir = std::cos(theta) * f.axis + std::sin(theta) * radial;
            break;
        }
        case EmissionShape::Box:
            p = glm::vec3(rng.range(-0.5f, 0.5f), rng.range(-0.5f, 0.5f), rng.range(-0.5f, 0.5f)) *
                f.box;
            dir = f.axis;
            break;
    }
    p += f.offset;
    float speed = rng.range(f.speed.x, f.speed.y);
    glm::vec3 v;
    if (f.local) {
        v = dir * speed;
    } else {
        // Born between last frame's place and this one's, as far along as its birth time.
        float along = std::clamp(1.0f - age / f.dt, 0.0f, 1.0f);
        glm::vec3 from = f.lastOrigin + (f.origin - f.lastOrigin) * along;
        p = f.turn * p + from;
        // `turn` carries the object's scale as well, so the result is normalized to keep the speed
        // in world units.
        glm::vec3 w = f.turn * dir;
        float len = glm::length(w);
        v = (len > 1e-6f ? w / len : dir) * speed;
    }
    // Adds the travel since birth, so births of one step are spaced out along their path; gravity
    // and drag act from the next step on.
    p += v * age;
    pool_.px[i] = p.x;
    pool_.py[i] = p.y;
    pool_.pz[i] = p.z;
    pool_.vx[i] = v.x;
    pool_.vy[i] = v.y;
    pool_.vz[i] = v.z;
    pool_.size[i] = rng.range(f.size.x, f.size.y);
    float spin = rng.range(f.spin.x, f.spin.y);
    pool_.spin[i] = spin;
    pool_.rotation[i] = rng.range(f.rotation.x, f.rotation.y) + spin * age;
    // The min() guards against the product rounding up to f.tiles, one past the last tile.
    pool_.tile[i] = static_cast<std::uint8_t>(
        f.tiles > 1 ? std::min(static_cast<int>(rng.unit() * f.tiles), f.tiles - 1) : 0);
    boundsMin_ = glm::min(boundsMin_, p);
    boundsMax_ = glm::max(boundsMax_, p);
}

}  // namespace platform
