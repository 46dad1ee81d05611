/*
 * Pushes the current settings onto the objects of the loaded scene: source volumes, health bar and
 * marker colours, and the scaling of level controls. update() does this when the settings revision
 * moves or when the scene object it uses as a marker has disappeared, which signals a scene
 * change. Volumes are computed from remembered starting levels, so the passes can be repeated.
 */
#include "menus/SettingsEffects.h"

#include <algorithm>

#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "menus/GameSettings.h"
#include "menus/ScaledUi.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/ui/Image.h"

namespace game {

void SettingsEffects::describe(platform::TypeInfo<SettingsEffects>& t) {
    t.base<Singleton<SettingsEffects>>();
}

void SettingsEffects::update() {
    // The scene changed when the object marked last time is gone.
    const bool newScene = sceneMark_.get() == nullptr;
    if (!newScene && revision_ == GameSettings::revision()) {
        return;
    }
    revision_ = GameSettings::revision();
    if (newScene) {
        for (platform::SceneObject* root : engine().world().roots()) {
            // An object kept across scenes would outlive the change and never signal it. If no
            // other root exists, the mark stays empty and the settings are applied again next
            // frame.
            if (!root->keepAcrossScenes()) {
                sceneMark_ = root;
                break;
            }
        }
    }
    applyNow();
}

void SettingsEffects::applyNow() {
    applyVolumes();
    applyPalette();
    applyLevelHud();
}

void SettingsEffects::applyVolumes() {
    // Dead sources go first, which is what lets the last loop use each pointer without a null
    // check.
    std::erase_if(voices_, [](const Voice& v) { return v.source.get() == nullptr; });
    for (platform::AudioSource* s :
         engine().world().findObjectsOfType<platform::AudioSource>(true)) {
        const bool known = std::any_of(voices_.begin(), voices_.end(),
                                       [s](const Voice& v) { return v.source.get() == s; });
        if (!known) {
            // The volume is recorded once, before this class first scales it. A source laid out at
            // 0.8 gets 0.4 at 50 %; recording it again on the next pass would take 0.4 as the base
            // and give 0.2.
            voices_.push_back({platform::Ref<platform::AudioSource>(s), s->volume});
        }
    }
    const float music = static_cast<float>(GameSettings::musicVolume()) / 100.0f;
    const float sound = static_cast<float>(GameSettings::soundVolume()) / 100.0f;
    for (const Voice& v : voices_) {
        platform::AudioSource* s = v.source.get();
        s->volume = v.volume * (s->loop ? music : sound);
    }
}

void SettingsEffects::applyPalette() {
    const Palette& p = GameSettings::palette();
    for (HealthManager* h : engine().world().findObjectsOfType<HealthManager>(true)) {
        if (platform::Image* bar = h->healthProgress.get()) {
            const glm::vec4 c = h->behaviour == HealthManager::BehaviourAction::player
                                    ? p.playerHealth
                                    : p.enemyHealth;
            bar->color = glm::vec4(c.x, c.y, c.z, bar->color.w);
        }
    }
    for (platform::MinimapMarker* m :
         engine().world().findObjectsOfType<platform::MinimapMarker>(true)) {
        // The rider's own marker is not an enemy's.
        if (!m->object().compareTag("Player")) {
            m->color = glm::vec4(p.enemyMarker.x, p.enemyMarker.y, p.enemyMarker.z, m->color.w);
        }
    }
}

void SettingsEffects::applyLevelHud() {
    // In a level, the pause button and the rider's health bar sit in corners where a bigger
    // size crowds nothing; they follow the interface size.
    for (GameSetup* setup : engine().world().findObjectsOfType<GameSetup>(true)) {
        std::vector<platform::SceneObject*> parts;
        if (platform::SceneObject* pause = setup->pauseButton.get()) {
            parts.push_back(pause);
        }
        for (HealthManager* h : engine().world().findObjectsOfType<HealthManager>(true)) {
            if (h->behaviour == HealthManager::BehaviourAction::player && h->healthProgress) {
                // The parent is scaled rather than the bar itself: ScaledUi also covers children,
                // so what surrounds the bar grows with it.
                if (platform::SceneObject* bar = h->healthProgress->object().parent()) {
                    parts.push_back(bar);
                }
            }
        }
        for (platform::SceneObject* part : parts) {
            // This runs on each settings change, and ScaledUi reads its base sizes on waking: a
            // second one would take already scaled sizes as 100 %.
            if (part->getComponent<ScaledUi>() == nullptr) {
                part->addComponent<ScaledUi>();
            }
        }
    }
}

}  // namespace game
