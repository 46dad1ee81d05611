/*
 * Turns short JSON fragments into live objects through the scene builder, so that effect tests set
 * up emitters the way scene text does. spawnEmitter wraps its fields in a one-component object and
 * passes it to spawnFromJson; emitterOf and particleState then read the result back.
 */
#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneBuilder.h"

namespace test {

platform::SceneObject& spawnFromJson(platform::Engine& engine, const std::string& objectJson) {
    platform::SceneBuilder builder(engine.templates());
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    std::string error;
    bool built = builder.buildScene("fx.json", "{\"objects\": [" + objectJson + "]}", roots, error);
    EXPECT_TRUE(built) << error;
    if (!built || roots.empty()) {
        // The caller needs a reference, so a failed or empty build yields a bare object instead of
        // null.
        return engine.world().createObject("BuildFailed");
    }
    return engine.world().adopt(std::move(roots.front()));
}

platform::SceneObject& spawnEmitter(platform::Engine& engine, const std::string& fields,
                                    const std::string& name) {
    return spawnFromJson(engine, "{\"name\": \"" + name +
                                     "\", \"components\": [{\"type\": \"ParticleEmitter\"" +
                                     (fields.empty() ? "" : ", " + fields) + "}]}");
}

platform::ParticleEmitter& emitterOf(platform::SceneObject& object) {
    auto* e = object.getComponent<platform::ParticleEmitter>();
    EXPECT_NE(e, nullptr) << object.path();
    return *e;
}

std::vector<float> particleState(const platform::ParticleEmitter& emitter) {
    const platform::ParticlePool& p = emitter.simulation().pool();
    std::vector<float> out;
    for (std::size_t i = 0; i < p.count; ++i) {
        out.insert(out.end(), {p.age[i], p.life[i]});
        // Without motion a particle adds two floats, age and life; with it, ten more, twelve in
        // all.
        if (p.motion) {
            out.insert(out.end(), {p.px[i], p.py[i], p.pz[i], p.vx[i], p.vy[i], p.vz[i], p.size[i],
                                   p.rotation[i], p.spin[i], static_cast<float>(p.tile[i])});
        }
    }
    return out;
}

}  // namespace test
