/*
 * Builds the bot's picture of the game from what the scene holds at the moment. Each look stores
 * the scene name, then reads the screens and panels, then the world around the player. Screen
 * values come from the shown texts, so a hidden or unreadable one leaves its optional empty.
 * Targets come from the minimap's markers and hazards from named groups of scene objects; both
 * lists are rebuilt on each look.
 */
#include "level/bot/BotView.h"

#include <charconv>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/packages/AircraftController.h"
#include "platform/packages/Minimap.h"
#include "platform/packages/MinimapMarker.h"
#include "platform/ui/Text.h"
#include "world/Facing.h"

namespace game {

namespace {

// Reads the whole number at the start of the text after any spaces and ignores what follows, so
// "72 km/h" gives 72. Text with no leading digits, or a number too big for an int, gives nothing.
std::optional<int> parseInt(std::string_view s) {
    int v = 0;
    while (!s.empty() && s.front() == ' ') {
        s.remove_prefix(1);
    }
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr == s.data()) {
        return std::nullopt;
    }
    return v;
}

// The story boards of the five level positions, and the results of a level.
constexpr const char* kStories[] = {"StoryCanvas/Story1", "StoryCanvas/Story2",
                                    "StoryCanvas/Story3", "StoryCanvas/Story4",
                                    "StoryCanvas/Story5"};
constexpr const char* kLosses[] = {"Canvas/GameOver", "Canvas/TimeUp", "Canvas/Crash"};

}  // namespace

BotView::BotView(platform::Engine& engine) : engine_(engine) {}

// Minutes and seconds around the first colon become seconds: "2:05" gives 125. Without a colon, or
// with either side unreadable, there is no value.
std::optional<float> BotView::parseClock(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    auto m = parseInt(std::string_view(text).substr(0, colon));
    auto s = parseInt(std::string_view(text).substr(colon + 1));
    if (!m || !s) {
        return std::nullopt;
    }
    return static_cast<float>(*m * 60 + *s);
}

bool BotView::shows(const char* path) const {
    const platform::SceneObject* o = engine_.world().findPath(path);
    return o != nullptr && o->activeInHierarchy();
}

// A text that is inactive, itself or through a parent, counts as no reading, so a stale number on
// a hidden panel is not taken for a current one.
std::optional<std::string> BotView::textAt(const char* path) const {
    const platform::SceneObject* o = engine_.world().findPath(path);
    if (o == nullptr || !o->activeInHierarchy()) {
        return std::nullopt;
    }
    const auto* t = o->getComponent<platform::Text>();
    return t ? std::optional<std::string>(t->text) : std::nullopt;
}

void BotView::look() {
    scene = engine_.scenes().currentName();
    lookAtScreens();
    lookAtWorld();
}

void BotView::lookAtScreens() {
    briefingPlay = shows("Canvas/Briefing") ? "Canvas/Briefing/Play" : "";
    // Empty means no story board is showing; if several were, the last in the list would win.
    storySkip.clear();
    for (const char* story : kStories) {
        if (shows(story)) {
            storySkip = std::string(story) + "/Skip";
        }
    }
    won = shows("Canvas/Success");
    lost = false;
    for (const char* panel : kLosses) {
        lost = lost || shows(panel);
    }
    playing = shows("Canvas/TimeBar");
    // Cleared first, so a reading that fails below ends up empty instead of keeping the value of
    // an earlier look.
    targetsLeft.reset();
    timeLeft.reset();
    health.reset();
    if (auto t = textAt("Canvas/Targets/Count")) {
        targetsLeft = parseInt(*t);
    }
    if (auto t = textAt("Canvas/TimeBar/Value")) {
        timeLeft = parseClock(*t);
    }
    if (auto t = textAt("Canvas/PlayerHealth/Value")) {
        if (auto v = parseInt(*t)) {
            health = static_cast<float>(*v);
        }
    }
    if (auto t = textAt("Canvas/Speed")) {
        if (auto v = parseInt(*t)) {
            // Kilometres per hour to metres per second: 72 becomes 20. Speed is not reset above,
            // so without a readable text the last reading stays.
            speed = static_cast<float>(*v) / 3.6f;
        }
    }
}

void BotView::lookAtWorld() {
    platform::World& world = engine_.world();
    targets.clear();
    hazards.clear();
    const platform::SceneObject* self = world.findWithTag("Player");
    haveSelf = self != nullptr;
    if (self == nullptr) {
        // With no player the lists are already empty, but position, forward and flying keep their
        // earlier values, so haveSelf has to be checked before using them.
        return;
    }
    position = self->node().position();
    forward = self->node().forward();
    flying = self->getComponent<platform::AircraftController>() != nullptr;

    // The minimap's markers: the targets, wherever they are (far ones wait on the map's rim).
    const platform::SceneObject* map = world.findPath("Canvas/Minimap");
    // Without a minimap the target list stays empty, while the hazards further down are still
    // collected.
    const auto* minimap = map ? map->getComponent<platform::Minimap>() : nullptr;
    if (minimap != nullptr) {
        for (const platform::Minimap::Blip& blip : minimap->blips()) {
            platform::SceneObject& o = blip.marker->object();
            if (!o.compareTag("Enemy")) {
                continue;
            }
            Target t;
            t.object = &o;
            t.position = o.node().position();
            t.aim = aimPoint(o);
            t.flying = o.getComponent<platform::AircraftController>() != nullptr;
            // Only the direct parent is checked for the car tag, and an aircraft is never counted
            // as driving.
            t.driving = !t.flying && o.parent() != nullptr && o.parent()->compareTag("EnemyCar");
            targets.push_back(t);
        }
    }
    // What stands in the street within sight: the traffic, the barriers and the gangsters'
    // cars (to keep clear of; ramming a gangster car wrecks it without counting).
    auto sighted = [&](const platform::SceneObject& o, float radius) {
        // Measured from the player's position, which therefore has to be set before the first
        // call. Inactive objects are left out.
        const glm::vec3 p = o.node().position();
        if (o.activeInHierarchy() && glm::distance(p, position) < kSight) {
            hazards.push_back({p, radius});
        }
    };
    for (const char* group : {"Traffic", "Obstacles"}) {
        if (const platform::SceneObject* g = world.findPath(group)) {
            for (const auto& child : g->children()) {
                sighted(*child, std::string_view(group) == "Traffic" ? 2.6f : 2.4f);
            }
        }
    }
    // The lamp posts and trees along the kerbs: thin, but a bike that clips one stops dead.
    if (const platform::SceneObject* props = world.findPath("City/Props")) {
        for (const auto& child : props->children()) {
            sighted(*child, 0.9f);
        }
    }
    if (const platform::SceneObject* enemies = world.findPath("Enemies")) {
        // Only direct children tagged as cars become hazards here; anything else in the group is
        // passed over.
        for (const auto& child : enemies->children()) {
            if (child->compareTag("EnemyCar")) {
                sighted(*child, 2.8f);
            }
        }
    }
}

}  // namespace game
