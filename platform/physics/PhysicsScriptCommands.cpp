/*
 * Gives test scripts one command that moves an object and three expectations that check where
 * objects are and how many are active. Each handler checks its words first, then looks up objects
 * in the engine's world and reports through its return value. In an expectation, false with an
 * error text means the line itself could not be understood, while true means the verdict holds the
 * outcome, pass or fail.
 */
#include "platform/physics/PhysicsScriptCommands.h"

#include <cstdio>
#include <functional>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/script/ScriptRunner.h"

namespace platform {
namespace {

// Tries the text as a path first and falls back to the world's plain find, so a path match wins.
// Returns nullptr when both fail.
SceneObject* findObject(Engine& e, const std::string& path) {
    if (SceneObject* o = e.world().findPath(path)) {
        return o;
    }
    return e.world().find(path);
}

// The caller must have checked that words holds first + count entries and that out has room for
// count. On failure the earlier entries of out may already be overwritten.
bool numbers(const std::vector<std::string>& words, std::size_t first, std::size_t count,
             float* out) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!ScriptRunner::parseNumber(words[first + i], out[i])) {
            return false;
        }
    }
    return true;
}

std::string metres(float v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
    return buf;
}

std::string point(const glm::vec3& p) {
    return "(" + metres(p.x) + ", " + metres(p.y) + ", " + metres(p.z) + ")";
}

// Walks each root depth first. An object that is inactive or waiting to be destroyed ends its
// branch, so its children are not counted either.
int countActive(Engine& e, const std::function<bool(const SceneObject&)>& match) {
    int n = 0;
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        if (!o.activeInHierarchy() || o.destroyRequested()) {
            return;
        }
        n += match(o) ? 1 : 0;
        for (const auto& child : o.children()) {
            visit(*child);
        }
    };
    for (SceneObject* root : e.world().roots()) {
        visit(*root);
    }
    return n;
}

}  // namespace

void installPhysicsScriptCommands(Engine& engine, ScriptRunner& runner) {
    // The handlers outlive this call and keep this pointer by value, so the engine must exist for
    // as long as they can run.
    Engine* e = &engine;

    runner.addCommand("place", [e](const std::vector<std::string>& a, std::string& error) {
        float v[4] = {0, 0, 0, 0};
        // The size test comes first so that numbers never reads past the words. With four words
        // v[3] stays 0 and goes unused.
        if ((a.size() != 4 && a.size() != 5) || !numbers(a, 1, a.size() - 1, v)) {
            error = "usage: place PATH X Y Z [YAW] (metres, and degrees about the up axis)";
            return false;
        }
        SceneObject* o = findObject(*e, a[0]);
        if (o == nullptr) {
            error = "no object \"" + a[0] + "\"";
            return false;
        }
        // The node gets its full pose before the modules are told, because objectTeleported passes
        // the object but no pose. Without YAW the rotation is left as it was.
        o->node().setPosition(glm::vec3(v[0], v[1], v[2]));
        if (a.size() == 5) {
            o->node().setRotation(glm::angleAxis(glm::radians(v[3]), glm::vec3(0, 1, 0)));
        }
        // Bodies, agents and whatever else keeps its own copy of where the object is follow.
        for (EngineModule* m : e->modules()) {
            m->objectTeleported(*e, *o);
        }
        return true;
    });

    runner.addExpectation("near", [e](const std::vector<std::string>& a,
                                      ScriptRunner::Verdict& verdict, std::string& error) {
        float v[4];
        if (a.size() != 5 || !numbers(a, 1, 4, v) || v[3] < 0) {
            error = "usage: expect near PATH X Y Z METRES";
            return false;
        }
        SceneObject* o = findObject(*e, a[0]);
        if (o == nullptr) {
            // A missing object is a failed check, not a malformed line, hence the true return.
            verdict = {false, "no object \"" + a[0] + "\""};
            return true;
        }
        const glm::vec3 at = o->node().position();
        const float d = glm::distance(at, glm::vec3(v[0], v[1], v[2]));
        // Compares the unrounded distance: 0.5004 against a limit of 0.5 fails, though the message
        // prints 0.500.
        verdict = {d <= v[3], "\"" + a[0] + "\" at " + point(at) + ", " + metres(d) + " m away"};
        return true;
    });

    runner.addExpectation("distance", [e](const std::vector<std::string>& a,
                                          ScriptRunner::Verdict& verdict, std::string& error) {
        float limit = 0;
        // The parsed limit only proves that the word is a number; compare gets the original text.
        if (a.size() != 4 || !ScriptRunner::parseNumber(a[3], limit)) {
            error = "usage: expect distance PATH PATH OP METRES";
            return false;
        }
        SceneObject* first = findObject(*e, a[0]);
        SceneObject* second = findObject(*e, a[1]);
        if (first == nullptr || second == nullptr) {
            verdict = {false, "no object \"" + (first == nullptr ? a[0] : a[1]) + "\""};
            return true;
        }
        const float d = glm::distance(first->node().position(), second->node().position());
        bool ok = false;
        // The comparison sees the distance rounded to three decimals, so 2.0004 is compared as
        // 2.000.
        std::string seen = metres(d);
        if (!ScriptRunner::compare(seen, a[2], a[3], ok, error)) {
            return false;
        }
        verdict = {ok, seen + " m"};
        return true;
    });

    runner.addExpectation("count", [e](const std::vector<std::string>& a,
                                       ScriptRunner::Verdict& verdict, std::string& error) {
        float wanted = 0;
        if (a.size() != 3 || !ScriptRunner::parseNumber(a[2], wanted)) {
            error = "usage: expect count NAME OP N, or expect count tag:TAG OP N";
            return false;
        }
        int n = 0;
        if (a[0].starts_with("tag:")) {
            // Skips the four characters of the prefix. Names beginning with it therefore cannot be
            // counted by name.
            std::optional<Tag> tag = Tag::parse(std::string_view(a[0]).substr(4));
            if (!tag) {
                std::string names;
                for (std::string_view t : Tag::names()) {
                    names += (names.empty() ? "" : ", ") + std::string(t);
                }
                error = "unknown tag \"" + a[0].substr(4) + "\" (tags: " + names + ")";
                return false;
            }
            n = countActive(*e, [&](const SceneObject& o) { return o.tag() == *tag; });
        } else {
            n = countActive(*e, [&](const SceneObject& o) { return o.name() == a[0]; });
        }
        bool ok = false;
        if (!ScriptRunner::compare(std::to_string(n), a[1], a[2], ok, error)) {
            return false;
        }
        verdict = {ok, std::to_string(n)};
        return true;
    });
}

}  // namespace platform
