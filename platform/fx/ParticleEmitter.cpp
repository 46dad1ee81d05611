/*
 * Connects a particle effect's settings to the engine: an emitter registers with the EffectsModule
 * when enabled, starts its simulation, and withdraws when disabled or destroyed. Every start goes
 * through playSelf(), which repairs the settings in place, reports the repairs as one line, picks
 * a seed and only then hands the settings to the simulation. The pointer module_ decides whether
 * an emitter counts as attached; without it playSelf() does nothing and isAlive() ignores the
 * emitter. The public play, stop and clear reach the emitters on child objects as well, while
 * enabling and disabling concern this one alone.
 */
#include "platform/fx/ParticleEmitter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/fx/EffectsModule.h"

namespace platform {
namespace {

// %g drops trailing zeros, so 0.5 prints as "0.5" and 90 as "90". Its longest results, such as
// -1.79769e+308, fit the buffer easily.
std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Collects what was wrong, as "field is X, using Y" parts of one line.
class Problems {
public:
    // The separator goes in front of each part but the first, so text() stays empty while nothing
    // is wrong; playSelf() relies on that to skip the log line.
    void add(const std::string& what) { text_ += (text_.empty() ? "" : "; ") + what; }
    const std::string& text() const { return text_; }

    /// A number that must be finite and at least `lo`.
    void atLeast(const char* field, float& v, float lo, float fallback) {
        // Finiteness is tested first because NaN compares false with everything and would slip
        // past `v < lo`. The two repairs differ: for duration (lo 0, fallback 1) NaN becomes 1
        // while -3 becomes 0.
        if (!std::isfinite(v)) {
            add(std::string(field) + " is not a number, using " + num(fallback));
            v = fallback;
        } else if (v < lo) {
            add(std::string(field) + " is " + num(v) + ", below " + num(lo) + ", using " + num(lo));
            v = lo;
        }
    }
    void finite(const char* field, float& v, float fallback) {
        if (!std::isfinite(v)) {
            add(std::string(field) + " is not a number, using " + num(fallback));
            v = fallback;
        }
    }
    void rangeAtLeast(const char* field, glm::vec2& r, float lo) {
        for (int i = 0; i < 2; ++i) {
            std::string name = std::string(field) + (i == 0 ? " min" : " max");
            atLeast(name.c_str(), r[i], lo, lo);
        }
    }
    void rangeFinite(const char* field, glm::vec2& r) {
        for (int i = 0; i < 2; ++i) {
            std::string name = std::string(field) + (i == 0 ? " min" : " max");
            finite(name.c_str(), r[i], 0);
        }
    }

private:
    std::string text_;
};

}  // namespace

ParticleEmitter::~ParticleEmitter() {
    // Covers an emitter destroyed while still attached; one that never found a module has nothing
    // to leave.
    if (module_ != nullptr) {
        module_->detach(*this);
    }
}

void ParticleEmitter::describe(TypeInfo<ParticleEmitter>& t) {
    // These strings are the keys scene and template files use, so renaming one breaks files that
    // hold the old name.
    t.field("rateOverTime", &ParticleEmitter::rateOverTime)
        .field("bursts", &ParticleEmitter::bursts)
        .field("duration", &ParticleEmitter::duration)
        .field("loop", &ParticleEmitter::loop)
        .field("startDelay", &ParticleEmitter::startDelay)
        .field("playOnAwake", &ParticleEmitter::playOnAwake)
        .field("maxParticles", &ParticleEmitter::maxParticles)
        .field("randomSeed", &ParticleEmitter::randomSeed)
        .field("destroyWhenDone", &ParticleEmitter::destroyWhenDone)
        .field("startLifetime", &ParticleEmitter::startLifetime)
        .field("startSpeed", &ParticleEmitter::startSpeed)
        .field("startSize", &ParticleEmitter::startSize)
        .field("startRotation", &ParticleEmitter::startRotation)
        .field("rotationSpeed", &ParticleEmitter::rotationSpeed)
        .field("startColor", &ParticleEmitter::startColor)
        .field("sizeOverLifetime", &ParticleEmitter::sizeOverLifetime)
        .field("colorOverLifetime", &ParticleEmitter::colorOverLifetime)
        .field("gravityModifier", &ParticleEmitter::gravityModifier)
        .field("drag", &ParticleEmitter::drag)
        .field("shape", &ParticleEmitter::shape)
        .field("shapeRadius", &ParticleEmitter::shapeRadius)
        .field("coneAngle", &ParticleEmitter::coneAngle)
        .field("boxSize", &ParticleEmitter::boxSize)
        .field("axis", &ParticleEmitter::axis)
        .field("shapeOffset", &ParticleEmitter::shapeOffset)
        .field("simulationSpace", &ParticleEmitter::simulationSpace)
        .field("blending", &ParticleEmitter::blending)
        .field("texture", &ParticleEmitter::texture)
        .field("textureSheet", &ParticleEmitter::textureSheet)
        .field("velocityStretch", &ParticleEmitter::velocityStretch)
        .operation("Play", &ParticleEmitter::play)
        .operation("Stop", &ParticleEmitter::stop)
        .operation("Clear", &ParticleEmitter::clear);
}

void ParticleEmitter::onEnable() {
    Engine* engine = Engine::tryCurrent();
    EffectsModule* fx = engine ? engine->module<EffectsModule>() : nullptr;
    if (fx == nullptr) {
        Log::error("FX: \"" + object().path() +
                   "\": there is no EffectsModule in the engine; the effect does not run");
        return;
    }
    // Attach before playing: playSelf() returns at once while module_ is null.
    fx->attach(*this);
    if (playOnAwake) {
        playSelf();
    }
}

void ParticleEmitter::onDisable() {
    sim_.stop();
    sim_.clear();
    if (module_ != nullptr) {
        module_->detach(*this);
    }
}

template <class F>
void ParticleEmitter::forEachBelow(F&& fn) {
    // This emitter goes first, then those the search returns. The search may include this one, and
    // the check below keeps fn from running on it twice.
    fn(*this);
    for (ParticleEmitter* e : object().getComponentsInChildren<ParticleEmitter>()) {
        if (e != this) {
            fn(*e);
        }
    }
}

void ParticleEmitter::play() {
    forEachBelow([](ParticleEmitter& e) {
        // An emitter waiting out its start delay already counts as emitting and is not restarted.
        // One that has stopped emitting but still has particles does start again, and keeps them
        // unless the motion mode has changed.
        if (e.attached() && !e.sim_.emitting()) {
            e.playSelf();
        }
    });
}

void ParticleEmitter::stop() {
    forEachBelow([](ParticleEmitter& e) { e.sim_.stop(); });
}

void ParticleEmitter::clear() {
    forEachBelow([](ParticleEmitter& e) { e.sim_.clear(); });
}

bool ParticleEmitter::isAlive(bool withChildren) const {
    if (aliveHere()) {
        return true;
    }
    if (!withChildren) {
        return false;
    }
    // Walked by hand rather than collected: a finished effect waiting for its slowest part asks
    // this every frame, and the question should cost no allocation.
    auto anyBelow = [this](const SceneObject& o, auto& self) -> bool {
        // The starting object's own components are looked at too, so a second emitter beside this
        // one counts; this one was already asked above.
        for (const auto& c : o.components()) {
            auto* e = dynamic_cast<const ParticleEmitter*>(c.get());
            if (e != nullptr && e != this && e->aliveHere()) {
                return true;
            }
        }
        for (const auto& child : o.children()) {
            // An inactive child ends the walk down its branch. The lambda is handed itself as
            // `self` because it cannot use its own name while being defined.
            if (child->activeInHierarchy() && self(*child, self)) {
                return true;
            }
        }
        return false;
    };
    return anyBelow(object(), anyBelow);
}

void ParticleEmitter::playSelf() {
    if (module_ == nullptr) {
        return;
    }
    // Must run before sim_.play(), which bakes the size and colour curves from these fields. The
    // repairs stay in the fields, so playing again without changing them logs nothing.
    std::string problems = sanitize(*module_);
    if (!problems.empty()) {
        module_->report("FX: \"" + object().path() + "\": " + problems);
    }
    // The cast wraps negative seeds to large unsigned numbers, so -1 is as usable as 1.
    std::uint64_t seed = randomSeed != 0 ? FxRandom::mix(static_cast<std::uint32_t>(randomSeed))
                                         : module_->nextSeed();
    sim_.play(seed, module_->simulatesMotion(), *this);
    played_ = true;
    doneReported_ = false;
}

// Order matters in one place: duration is repaired before the bursts, because it is the upper
// bound they are clamped to and std::clamp needs that bound to be at least 0.
std::string ParticleEmitter::sanitize(EffectsModule& module) {
    Problems p;
    p.atLeast("rateOverTime", rateOverTime, 0, 0);
    p.atLeast("duration", duration, 0, 1);
    p.atLeast("startDelay", startDelay, 0, 0);
    p.rangeAtLeast("startLifetime", startLifetime, 0);
    p.rangeAtLeast("startSize", startSize, 0);
    p.rangeFinite("startSpeed", startSpeed);
    p.rangeFinite("startRotation", startRotation);
    p.rangeFinite("rotationSpeed", rotationSpeed);
    p.finite("gravityModifier", gravityModifier, 0);
    p.atLeast("drag", drag, 0, 0);
    p.atLeast("shapeRadius", shapeRadius, 0, 0);
    p.atLeast("velocityStretch", velocityStretch, 0, 0);

    // 120 becomes 90 and -5 becomes 0, but NaN has no nearest limit and gets the field's default
    // of 25.
    if (!std::isfinite(coneAngle) || coneAngle < 0 || coneAngle > 90) {
        float fixed = std::isfinite(coneAngle) ? std::clamp(coneAngle, 0.0f, 90.0f) : 25.0f;
        p.add("coneAngle is " + num(coneAngle) + ", outside 0..90, using " + num(fixed));
        coneAngle = fixed;
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(boxSize[i]) || boxSize[i] < 0) {
            // The sign is dropped, so -2 becomes 2, and NaN becomes 1. The message is built first
            // because it needs the old value.
            p.add("boxSize has " + num(boxSize[i]) + ", using " +
                  num(std::isfinite(boxSize[i]) ? -boxSize[i] : 1));
            boxSize[i] = std::isfinite(boxSize[i]) ? -boxSize[i] : 1;
        }
    }
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(shapeOffset[i])) {
            p.add("shapeOffset is not a number, using (0, 0, 0)");
            // One bad component resets the whole offset, and the break keeps the message from
            // repeating.
            shapeOffset = glm::vec3(0);
            break;
        }
    }
    // A NaN or infinite component shows up in the length, so one test covers it and the zero
    // vector. The axis is not normalized here; the simulation does that on its own copy.
    float axisLength = glm::length(axis);
    if (!std::isfinite(axisLength) || axisLength < 1e-6f) {
        p.add("axis has no direction, using up (0, 1, 0)");
        axis = glm::vec3(0, 1, 0);
    }
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(startColor[i]) || startColor[i] < 0 || startColor[i] > 1) {
            p.add("startColor is outside 0..1, clamped");
            // All four channels are repaired at the first bad one, so (2, NaN, 0.5, 1) becomes (1,
            // 1, 0.5, 1) with a single message.
            startColor = glm::clamp(glm::vec4(std::isfinite(startColor.x) ? startColor.x : 1,
                                              std::isfinite(startColor.y) ? startColor.y : 1,
                                              std::isfinite(startColor.z) ? startColor.z : 1,
                                              std::isfinite(startColor.w) ? startColor.w : 1),
                                    glm::vec4(0), glm::vec4(1));
            break;
        }
    }
    for (int i = 0; i < 2; ++i) {
        float& n = textureSheet[i];
        // The sheet is stored as floats, hence the floor test: 2.5 becomes 2, 0 becomes 1, 20
        // becomes 16. A 16 by 16 sheet has tile indices 0..255, just what the pool's 8-bit tile
        // can hold.
        if (!std::isfinite(n) || n < 1 || n > 16 || n != std::floor(n)) {
            float fixed = std::isfinite(n) ? std::clamp(std::floor(n), 1.0f, 16.0f) : 1.0f;
            p.add("textureSheet has " + num(n) + ", a whole number 1..16 is expected, using " +
                  num(fixed));
            n = fixed;
        }
    }

    if (maxParticles < 0) {
        p.add("maxParticles is " + std::to_string(maxParticles) + ", using 0");
        maxParticles = 0;
    } else if (maxParticles > kMaxParticles) {
        p.add("maxParticles is " + std::to_string(maxParticles) + ", capped at " +
              std::to_string(kMaxParticles));
        maxParticles = kMaxParticles;
    }

    bool badBurst = false;
    for (auto it = bursts.begin(); it != bursts.end();) {
        if (!std::isfinite(it->x) || !std::isfinite(it->y)) {
            p.add("a burst is not a number, dropped");
            // erase() returns the burst that follows, so only kept bursts advance the iterator
            // themselves.
            it = bursts.erase(it);
            continue;
        }
        // With loop off and duration 2, a burst at 3 moves to 2, which the simulation still fires
        // before it stops emitting. With loop on, a late time alone is left as it is, and the
        // simulation clamps it to the cycle.
        if (it->x < 0 || it->y < 0 || (!loop && it->x > duration)) {
            badBurst = true;
            it->x = std::clamp(it->x, 0.0f, duration);
            it->y = std::max(it->y, 0.0f);
        }
        ++it;
    }
    if (badBurst) {
        p.add("a burst has a negative time or count, or comes after the duration; clamped");
    }

    if (sizeOverLifetime.empty()) {
        p.add("sizeOverLifetime has no keys, using a constant size");
        sizeOverLifetime = {{0, 1}, {1, 1}};
    } else {
        bool bad = false;
        for (glm::vec2& k : sizeOverLifetime) {
            if (!std::isfinite(k.x) || !std::isfinite(k.y) || k.x < 0 || k.x > 1 || k.y < 0) {
                bad = true;
                // A NaN time moves the key to birth, and a NaN factor becomes 1, which leaves the
                // start size unchanged.
                k.x = std::isfinite(k.x) ? std::clamp(k.x, 0.0f, 1.0f) : 0.0f;
                k.y = std::isfinite(k.y) ? std::max(k.y, 0.0f) : 1.0f;
            }
        }
        if (bad) {
            p.add("sizeOverLifetime has a key outside time 0..1 or a negative size; clamped");
        }
    }
    if (colorOverLifetime.empty()) {
        p.add("colorOverLifetime has no keys, using white");
        colorOverLifetime = {{0, glm::vec4(1)}, {1, glm::vec4(1)}};
    } else {
        bool bad = false;
        for (ColorKey& k : colorOverLifetime) {
            bool keyBad = !std::isfinite(k.time) || k.time < 0 || k.time > 1;
            for (int i = 0; i < 4; ++i) {
                keyBad = keyBad || !std::isfinite(k.color[i]) || k.color[i] < 0 || k.color[i] > 1;
            }
            // One bad number sends the whole key through the repair, but values already in range
            // come out of it unchanged.
            if (keyBad) {
                bad = true;
                k.time = std::isfinite(k.time) ? std::clamp(k.time, 0.0f, 1.0f) : 0.0f;
                for (int i = 0; i < 4; ++i) {
                    k.color[i] =
                        std::isfinite(k.color[i]) ? std::clamp(k.color[i], 0.0f, 1.0f) : 1.0f;
                }
            }
        }
        if (bad) {
            p.add("colorOverLifetime has a key outside 0..1 (times and colours); clamped");
        }
    }

    if (!texture.empty() && !module.textureExists(texture)) {
        p.add("texture \"" + texture +
              "\" is not under content/textures, drawing a soft dot instead");
        // An empty name selects the soft dot, and it also keeps the next play from reporting the
        // same texture again.
        texture.clear();
    }
    return p.text();
}

}  // namespace platform
