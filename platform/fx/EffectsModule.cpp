#include "platform/fx/EffectsModule.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/render/RenderAssets.h"

namespace platform {

EffectsModule::EffectsModule(Engine& engine, bool simulateMotion)
    : files_(std::make_unique<RenderAssets>(engine.contentDir())), simulateMotion_(simulateMotion) {
    // Room for a busy scene's emitters up front, so effects joining and leaving do not allocate.
    emitters_.reserve(256);
}

EffectsModule::~EffectsModule() {
    for (ParticleEmitter* e : emitters_) {
        e->module_ = nullptr;
    }
}

void EffectsModule::setDensity(float density) {
    density_ = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 1.0f;
}

std::size_t EffectsModule::liveParticles() const {
    std::size_t n = 0;
    for (const ParticleEmitter* e : emitters_) {
        n += e->sim_.count();
    }
    return n;
}

void EffectsModule::attach(ParticleEmitter& emitter) {
    if (emitter.module_ == this) {
        return;
    }
    emitter.module_ = this;
    emitters_.push_back(&emitter);
}

void EffectsModule::detach(ParticleEmitter& emitter) {
    if (emitter.module_ != this) {
        return;
    }
    emitter.module_ = nullptr;
    // Keeps the order of the others: it decides the order of steps and removals.
    auto it = std::find(emitters_.begin(), emitters_.end(), &emitter);
    if (it != emitters_.end()) {
        emitters_.erase(it);
    }
}

std::uint64_t EffectsModule::nextSeed() {
    return FxRandom::mix(0x6678u + seedCounter_++);
}

bool EffectsModule::textureExists(const std::string& name) {
    auto it = textures_.find(name);
    if (it == textures_.end()) {
        it = textures_.emplace(name, files_->textureFile(name).has_value()).first;
    }
    return it->second;
}

void EffectsModule::report(const std::string& line) {
    if (reported_.insert(line).second) {
        Log::error(line);
    }
}

void EffectsModule::afterUpdate(Engine& engine) {
    const float dt = engine.time().deltaTime();
    if (!(dt > 0)) {
        return;  // paused: every effect holds still, and none is done
    }
    for (ParticleEmitter* e : emitters_) {
        ParticleSimulation& sim = e->sim_;
        if (!sim.emitting() && sim.count() == 0) {
            continue;
        }
        sim.step(*e, e->node().worldMatrix(), dt, density_);
    }
    // Only after every emitter has stepped: an effect is over when all of its parts are.
    for (ParticleEmitter* e : emitters_) {
        if (e->destroyWhenDone && e->played_ && !e->doneReported_ && !e->isAlive()) {
            e->doneReported_ = true;
            engine.world().destroy(e->object());
        }
    }
}

}  // namespace platform
