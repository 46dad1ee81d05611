#include "platform/Platform.h"

#include <mutex>

#include "platform/ads/AdService.h"
#include "platform/ads/AdTypes.h"
#include "platform/analytics/AnalyticsService.h"
#include "platform/analytics/AnalyticsTypes.h"
#include "platform/anim/AnimationModule.h"
#include "platform/anim/AnimationTypes.h"
#include "platform/audio/AudioModule.h"
#include "platform/audio/AudioTypes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/FxTypes.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationModule.h"
#include "platform/packages/JoystickModule.h"
#include "platform/packages/JoystickScriptCommand.h"
#include "platform/packages/PackageTypes.h"
#include "platform/physics/PhysicsModule.h"
#include "platform/physics/PhysicsScriptCommands.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/render/RenderTypes.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiModule.h"
#include "platform/ui/UiTypes.h"

namespace platform {

void registerPlatformTypes() {
    static std::once_flag once;
    std::call_once(once, [] {
        registerUiTypes();
        registerAudioTypes();
        registerAdTypes();
        registerAnalyticsTypes();
        registerRenderTypes();
        registerPhysicsTypes();
        registerPackageTypes();
        registerNavTypes();
        registerFxTypes();
        registerAnimationTypes();
    });
}

void installPlatformModules(Engine& engine) {
    // Physics first: at the start of a frame it puts back the true poses of bodies drawn
    // between two steps, before any press handler can look at them.
    if (engine.module<PhysicsModule>() == nullptr) {
        engine.addModule(std::make_unique<PhysicsModule>(engine));
    }
    // Then the interface: a press lands before the game's updates of the same frame.
    if (engine.module<UiModule>() == nullptr) {
        engine.addModule(std::make_unique<UiModule>());
    }
    // The joysticks follow the fingers the interface has not taken, before the game reads them.
    if (engine.module<JoystickModule>() == nullptr) {
        engine.addModule(std::make_unique<JoystickModule>());
    }
    if (engine.module<AudioModule>() == nullptr) {
        engine.addModule(std::make_unique<AudioModule>());
    }
    // Agents write their nodes in the fixed step, after the physics step: bodies that follow
    // them take the new place in the next step.
    if (engine.module<NavigationModule>() == nullptr) {
        engine.addModule(std::make_unique<NavigationModule>(engine));
    }
    if (engine.module<EffectsModule>() == nullptr) {
        // Headless runs draw nothing, so effects keep only their particle counts and lifetimes.
        engine.addModule(std::make_unique<EffectsModule>(engine, !engine.options().headless));
    }
    // Before any renderer the window adds: skins are posed before they are drawn.
    if (engine.module<AnimationModule>() == nullptr) {
        engine.addModule(std::make_unique<AnimationModule>(engine));
    }
    AnalyticsService::install(engine);
}

void installScriptCommands(Engine& engine, ScriptRunner& runner) {
    Engine* e = &engine;
    // A script that starts straight in a level finds the ad service the first scene would have
    // left; `ads off` takes it away again.
    AdService::ensure(engine);
    installPhysicsScriptCommands(engine, runner);
    installJoystickScriptCommand(engine, runner);

    runner.addCommand("press", [e](const std::vector<std::string>& a, std::string& error) {
        if (a.size() != 1) {
            error = "usage: press PATH";
            return false;
        }
        UiModule* ui = e->module<UiModule>();
        if (ui == nullptr) {
            error = "no interface module";
            return false;
        }
        if (!ui->press(a[0], error)) {
            return false;
        }
        // Down in one frame, up (and the click) in the next.
        e->step();
        e->step();
        return true;
    });
    runner.addCommand("tap", [e](const std::vector<std::string>& a, std::string& error) {
        float x = 0, y = 0;
        if (a.size() != 2 || !ScriptRunner::parseNumber(a[0], x) ||
            !ScriptRunner::parseNumber(a[1], y)) {
            error = "usage: tap X Y (canvas pixels, from the bottom left)";
            return false;
        }
        UiModule* ui = e->module<UiModule>();
        if (ui == nullptr) {
            error = "no interface module";
            return false;
        }
        ui->tap(glm::vec2(x, y));
        e->step();
        e->step();
        return true;
    });
    runner.addCommand("ads", [e](const std::vector<std::string>& a, std::string& error) {
        if (a.size() != 1) {
            error = "usage: ads complete|skip|fail|off";
            return false;
        }
        if (a[0] == "complete" || a[0] == "skip" || a[0] == "fail") {
            AdService::setNextOutcome(a[0] == "complete" ? AdOutcomeMode::complete
                                      : a[0] == "skip"   ? AdOutcomeMode::skip
                                                         : AdOutcomeMode::fail);
            if (AdService::find() == nullptr) {
                AdService::ensure(*e);
            }
            return true;
        }
        if (a[0] == "off") {
            for (AdService* ads : e->world().findObjectsOfType<AdService>(true)) {
                e->world().destroy(ads->object());
            }
            e->world().flushDestroys();
            return true;
        }
        error = "usage: ads complete|skip|fail|off";
        return false;
    });

    runner.addExpectation("text", [e](const std::vector<std::string>& a,
                                      ScriptRunner::Verdict& verdict, std::string& error) {
        if (a.size() != 1 && a.size() != 2) {
            error = "usage: expect text PATH \"TEXT\"";
            return false;
        }
        SceneObject* o = e->world().findPath(a[0]);
        if (o == nullptr) {
            o = e->world().find(a[0]);
        }
        Text* t = o ? o->getComponent<Text>() : nullptr;
        if (t == nullptr) {
            verdict = {false, o ? "no Text on \"" + a[0] + "\"" : "no object \"" + a[0] + "\""};
            return true;
        }
        std::string wanted = a.size() == 2 ? a[1] : std::string();
        verdict = {t->text == wanted, "\"" + t->text + "\""};
        return true;
    });
    runner.addExpectation("notice", [e](const std::vector<std::string>& a,
                                        ScriptRunner::Verdict& verdict, std::string& error) {
        if (a.size() != 1) {
            error = "usage: expect notice \"TEXT\"";
            return false;
        }
        // Any notice of the run counts, on screen now or already gone.
        for (const std::string& notice : e->notices()) {
            if (notice.find(a[0]) != std::string::npos) {
                verdict = {true, {}};
                return true;
            }
        }
        verdict = {false, e->notices().empty() ? "no notice" : "\"" + e->notices().back() + "\""};
        return true;
    });
    runner.addExpectation("analytics", [](const std::vector<std::string>& a,
                                          ScriptRunner::Verdict& verdict, std::string& error) {
        if (a.size() != 1) {
            error = "usage: expect analytics \"EVENT\"";
            return false;
        }
        AnalyticsService* service = AnalyticsService::get();
        if (service == nullptr) {
            error = "no analytics service";
            return false;
        }
        verdict = {service->delivered(a[0]), "no event \"" + a[0] + "\" delivered"};
        return true;
    });
    std::size_t soundStart = 0;
    if (AudioModule* audio = engine.module<AudioModule>()) {
        soundStart = audio->played().size();
    }
    runner.addExpectation(
        "sound", [e, soundStart](const std::vector<std::string>& a, ScriptRunner::Verdict& verdict,
                                 std::string& error) {
            if (a.size() != 1) {
                error = "usage: expect sound CLIP";
                return false;
            }
            AudioModule* audio = e->module<AudioModule>();
            if (audio == nullptr) {
                error = "no audio module";
                return false;
            }
            std::string heard;
            for (std::size_t i = soundStart; i < audio->played().size(); ++i) {
                heard += (heard.empty() ? "" : ", ") + audio->played()[i].clip;
            }
            verdict = {audio->playedSince(a[0], soundStart),
                       heard.empty() ? "no sound played" : "played: " + heard};
            return true;
        });
}

}  // namespace platform
