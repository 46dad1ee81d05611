// The game's effect templates (content/templates) behave as their uses need: the one-shots at
// a hit, a muzzle or a wreck remove themselves soon after, the looping ones burn on until
// stopped, and none of them has a setting the engine has to correct.
#include <gtest/gtest.h>

#include <filesystem>

#include "helpers/TestEngine.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/ParticleEmitter.h"

using platform::ParticleEmitter;
using platform::Ref;
using platform::SceneObject;

namespace {

const std::filesystem::path kContent = std::filesystem::path(MP_SOURCE_DIR) / "content";

struct Effect {
    const char* name;
    bool oneShot;
    double longest;  // seconds a one-shot may take before it is gone
};

const Effect kEffects[] = {
    {"Smoke", false, 0},         {"Fire", false, 0},          {"NitroFlame", false, 0},
    {"Explosion", true, 4.5},    {"MuzzleFlash", true, 0.15}, {"ImpactSparks", true, 1.0},
    {"HitExplosion", true, 2.0},
};

}  // namespace

class EffectTemplate : public testing::TestWithParam<bool> {};

TEST_P(EffectTemplate, OneShotsRemoveThemselvesAndLoopsBurnOnUntilStopped) {
    test::TestEngine e(kContent, true);
    e->module<platform::EffectsModule>()->setSimulateMotion(GetParam());
    for (const Effect& fx : kEffects) {
        SCOPED_TRACE(fx.name);
        auto t = e->findTemplate(fx.name);
        ASSERT_NE(t, nullptr);
        Ref<SceneObject> object = e->instantiate(*t, glm::vec3(0, 1, 0));
        std::vector<ParticleEmitter*> emitters = object->getComponentsInChildren<ParticleEmitter>();
        ASSERT_FALSE(emitters.empty());
        ParticleEmitter& root = *object->getComponent<ParticleEmitter>();
        if (fx.oneShot) {
            EXPECT_TRUE(root.destroyWhenDone);
            e->step();
            EXPECT_TRUE(object) << "it shows before it goes";
            EXPECT_GT(root.particleCount(), 0u);
            EXPECT_TRUE(e.until([&] { return !object; }, fx.longest));
            continue;
        }
        e->runFor(30);
        ASSERT_TRUE(object);
        for (ParticleEmitter* em : emitters) {
            EXPECT_GT(em->particleCount(), 0u) << em->object().path();
            EXPECT_LT(em->particleCount(), static_cast<std::size_t>(em->maxParticles))
                << em->object().path() << ": the limit is not what shapes it";
        }
        root.stop();
        EXPECT_TRUE(e.until([&] { return !root.isAlive(); }, 5.0));
        e->world().destroy(*object);
        e->step();
    }
    EXPECT_FALSE(e.logged("FX:"));
    EXPECT_FALSE(e.logged("SCENE:"));
}

INSTANTIATE_TEST_SUITE_P(Motion, EffectTemplate, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "WithMotion" : "CountsOnly";
                         });
