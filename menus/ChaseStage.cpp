/*
 * Runs the presentation of one chase from the moment its object is enabled. onEnable resets the
 * timer, fills in the texts and records the title card's colours; update then fades the card and
 * steps through the story lines by elapsed time. Once the AnimationScene found in onEnable reports
 * the chase, update switches over for good: card away, chase line, sounds and effects. onDisable
 * puts the colours back, which the next onEnable relies on when it records them again.
 */
#include "menus/ChaseStage.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "menus/AnimationScene.h"
#include "menus/LevelSelection.h"
#include "menus/MenuSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr float kFadeSeconds = 0.6f;
}

void ChaseStage::describe(platform::TypeInfo<ChaseStage>& t) {
    t.field("robbers", &ChaseStage::robbers)
        .field("titleCard", &ChaseStage::titleCard)
        .field("levelTitle", &ChaseStage::levelTitle)
        .field("districtTitle", &ChaseStage::districtTitle)
        .field("district", &ChaseStage::district)
        .field("titleSeconds", &ChaseStage::titleSeconds)
        .field("subtitle", &ChaseStage::subtitle)
        .field("lines", &ChaseStage::lines)
        .field("lineSeconds", &ChaseStage::lineSeconds)
        .field("chaseLine", &ChaseStage::chaseLine)
        .field("chaseSounds", &ChaseStage::chaseSounds)
        .field("chaseEffects", &ChaseStage::chaseEffects);
}

void ChaseStage::onEnable() {
    // The same stage can be enabled more than once, so the timer and the chase flag start afresh
    // each time.
    shownFor_ = 0;
    chaseSeen_ = false;
    scene_ = engine().world().findObjectOfType<AnimationScene>();
    menu_support::show(robbers, true);
    const int level = LevelSelection::LevelSelect;
    for (const auto& t : levelTitle) {
        menu_support::setText(t, level >= 1 ? "LEVEL " + std::to_string(level) : std::string());
    }
    for (const auto& t : districtTitle) {
        menu_support::setText(t, district);
    }
    menu_support::setText(subtitle, lines.empty() ? std::string() : lines.front());
    titleParts_.clear();
    if (platform::SceneObject* card = titleCard.get()) {
        card->setActive(true);
        // A std::function rather than a plain lambda, because it has to call itself to walk the
        // card's whole tree of children.
        std::function<void(platform::SceneObject&)> collect = [&](platform::SceneObject& o) {
            if (auto* text = o.getComponent<platform::Text>()) {
                titleParts_.emplace_back(text, text->color);
            }
            if (auto* image = o.getComponent<platform::Image>()) {
                titleParts_.emplace_back(image, image->color);
            }
            for (const auto& child : o.children()) {
                collect(*child);
            }
        };
        collect(*card);
    }
}

void ChaseStage::onDisable() {
    menu_support::show(robbers, false);
    menu_support::setText(subtitle, "");
    // Restores the recorded colours; a card left half faded would otherwise be recorded that way
    // at the next onEnable.
    fadeTitle(1);
}

void ChaseStage::fadeTitle(float alpha) {
    for (auto& [part, color] : titleParts_) {
        glm::vec4 c = color;
        // Scales the recorded alpha, not the current one, so repeated calls do not compound: a
        // part made with 0.8 gets 0.4 at alpha 0.5, however often it is set.
        c.w *= alpha;
        if (auto* text = dynamic_cast<platform::Text*>(part.get())) {
            text->color = c;
        } else if (auto* image = dynamic_cast<platform::Image*>(part.get())) {
            image->color = c;
        }
    }
}

void ChaseStage::update() {
    shownFor_ += engine().time().deltaTime();
    if (platform::SceneObject* card = titleCard.get(); card != nullptr && card->activeSelf()) {
        const float left = titleSeconds - shownFor_;
        // With titleSeconds 3, the card is at full strength until 2.4 seconds, at half at 2.7 and
        // gone at 3.
        fadeTitle(std::clamp(left / kFadeSeconds, 0.0f, 1.0f));
        if (left <= 0) {
            card->setActive(false);
            fadeTitle(1);  // as made, for the next time it shows
        }
    }
    const AnimationScene* scene = scene_.get();
    // chaseSeen_ makes this block run once per enabling; without it the sounds and effects would
    // restart each frame.
    if (!chaseSeen_ && scene != nullptr && scene->chaseStarted()) {
        chaseSeen_ = true;
        // The title belongs to the opening shot; the chase cuts away from it.
        if (platform::SceneObject* card = titleCard.get()) {
            card->setActive(false);
            fadeTitle(1);
        }
        // With no chase line, the story line last shown stays on.
        if (!chaseLine.empty()) {
            menu_support::setText(subtitle, chaseLine);
        }
        for (const auto& source : chaseSounds) {
            if (platform::AudioSource* s = source.get()) {
                s->play();
            }
        }
        for (const auto& effect : chaseEffects) {
            if (platform::ParticleEmitter* e = effect.get()) {
                e->play();
            }
        }
    }
    // The empty check keeps size() - 1 from wrapping around, and the lineSeconds check prevents a
    // division by zero.
    if (!chaseSeen_ && !lines.empty() && lineSeconds > 0) {
        // With lineSeconds 2.5, 6 seconds give floor(2.4) = 2, the third line; past the end the
        // last line stays.
        const auto line = std::min(lines.size() - 1,
                                   static_cast<std::size_t>(std::floor(shownFor_ / lineSeconds)));
        menu_support::setText(subtitle, lines[line]);
    }
}

}  // namespace game
