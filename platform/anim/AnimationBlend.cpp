/*
 * Turns a blend's JSON into clips placed on a line or a plane, turns the current parameter values
 * into one weight per clip, and writes the blend back as JSON. For one parameter fromJson sorts
 * the entries by position, and weights depends on that order when it looks for the two neighbours.
 * The number of parameter names alone decides between the two forms, so reading, weighing and
 * writing all ask twoD().
 */
#include "platform/anim/AnimationBlend.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/JsonLocator.h"
#include "platform/core/JsonText.h"

namespace platform {

using nlohmann::json;

// `out` gets one weight per entry, in entry order, and is empty for a blend without entries. A
// caller can therefore pair the weights with its own list by index.
void AnimationBlend::weights(glm::vec2 p, std::vector<float>& out) const {
    const std::size_t n = entries.size();
    out.assign(n, 0.0f);
    if (n == 0) {
        return;
    }
    if (n == 1) {
        out[0] = 1;
        return;
    }
    if (!twoD()) {
        const float x = p.x;
        // Written as a negation so that a NaN value also lands on the first clip.
        if (!(x > entries.front().at.x)) {
            out.front() = 1;
            return;
        }
        if (x >= entries.back().at.x) {
            out.back() = 1;
            return;
        }
        for (std::size_t i = 0; i + 1 < n; ++i) {
            float a = entries[i].at.x, b = entries[i + 1].at.x;
            // With walk at 0.5 and run at 1, a value of 0.6 gives s = 0.2: walk 0.8, run 0.2.
            // Where clips share a position the interval between them has no width and never
            // matches, so the search goes on to the one after them.
            if (x >= a && x < b) {
                float s = b > a ? (x - a) / (b - a) : 0;
                out[i] = 1 - s;
                out[i + 1] = s;
                return;
            }
        }
        out.back() = 1;
        return;
    }
    // Gradient band interpolation: each clip's influence falls off linearly along the line to
    // every other clip; its weight is the least of those.
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 pi = entries[i].at;
        // With idle at (0, 0) and walk, back, left and right one unit away, walk at (0, 1), the
        // point (0, 0.25) gives idle 1 - 0.25 = 0.75, walk 0.25 and the others 0. Starting at 1
        // caps a clip that the point lies beyond, and the loop can stop at 0 because h only falls.
        float h = 1;
        for (std::size_t j = 0; j < n && h > 0; ++j) {
            if (j == i) {
                continue;
            }
            glm::vec2 d = entries[j].at - pi;
            float len2 = glm::dot(d, d);
            if (len2 <= 1e-12f) {
                continue;  // two clips on one point share it
            }
            h = std::min(h, 1 - glm::dot(p - pi, d) / len2);
        }
        out[i] = std::max(h, 0.0f);
        total += out[i];
    }
    // The influences need not add up to 1, since each is a least value found by itself; dividing
    // by their sum makes them do so.
    if (total > 1e-6f) {
        for (float& w : out) {
            w /= total;
        }
        return;
    }
    // Nothing claims the point (cannot happen with finite numbers): the nearest clip shows.
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (glm::distance(p, entries[i].at) < glm::distance(p, entries[best].at)) {
            best = i;
        }
    }
    out[best] = 1;
}

// `pointer` moves along with the checks, so a failed return leaves it at the fault. The result is
// built in a local blend and moved to `out` at the end, so a fault leaves `out` as it was.
bool AnimationBlend::fromJson(const std::string& name, const json& j, AnimationBlend& out,
                              std::string& error, std::string& pointer) {
    AnimationBlend b;
    b.name = name;
    pointer.clear();
    if (!j.is_object()) {
        error = "a blend is an object with \"parameter\" (or \"parameters\") and \"clips\"";
        return false;
    }
    for (const auto& [key, value] : j.items()) {
        if (key != "parameter" && key != "parameters" && key != "clips" && key != "comment") {
            pointer = "/" + JsonLocator::escapeToken(key);
            error = "unknown key " + JsonText::quoted(key) +
                    " (expected parameter or parameters, clips)";
            return false;
        }
    }
    const bool one = j.contains("parameter"), two = j.contains("parameters");
    // Equal flags mean neither key or both, and either way the form would be undecided.
    if (one == two) {
        error = "a blend names either \"parameter\" (1D) or \"parameters\" (2D: two names)";
        return false;
    }
    if (one) {
        pointer = "/parameter";
        if (!j["parameter"].is_string() || j["parameter"].get<std::string>().empty()) {
            error =
                "\"parameter\" expects a parameter name, got " + JsonText::shown(j["parameter"]);
            return false;
        }
        b.parameters = {j["parameter"].get<std::string>()};
    } else {
        pointer = "/parameters";
        const json& p = j["parameters"];
        if (!p.is_array() || p.size() != 2 || !p[0].is_string() || !p[1].is_string() ||
            p[0].get<std::string>().empty() || p[1].get<std::string>().empty()) {
            error = "\"parameters\" expects two parameter names, got " + JsonText::shown(p);
            return false;
        }
        b.parameters = {p[0].get<std::string>(), p[1].get<std::string>()};
    }
    pointer = "/clips";
    if (!j.contains("clips") || !j["clips"].is_array() || j["clips"].empty()) {
        error = "\"clips\" expects a list of {\"clip\": NAME, \"at\": ...}";
        return false;
    }
    const json& list = j["clips"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json& e = list[i];
        pointer = "/clips/" + std::to_string(i);
        const std::string which = "clip " + std::to_string(i) + ": ";
        if (!e.is_object() || !e.contains("clip") || !e["clip"].is_string() || !e.contains("at")) {
            error = which +
                    "expects {\"clip\": NAME, \"at\": " + (b.twoD() ? "[x, y]" : "a number") + "}";
            return false;
        }
        for (const auto& [key, value] : e.items()) {
            if (key != "clip" && key != "at") {
                pointer += "/" + JsonLocator::escapeToken(key);
                error = which + "unknown key " + JsonText::quoted(key) + " (expected clip, at)";
                return false;
            }
        }
        Entry entry;
        entry.clip = e["clip"].get<std::string>();
        const json& at = e["at"];
        pointer += "/at";
        auto finite = [](const json& v) {
            float f = 0;
            return JsonText::toFloat(v, f);  // within a float's range, not only a double's
        };
        if (b.twoD()) {
            if (!at.is_array() || at.size() != 2 || !finite(at[0]) || !finite(at[1])) {
                error = which + "\"at\" expects two numbers for a blend by two parameters, got " +
                        JsonText::shown(at);
                return false;
            }
            entry.at = glm::vec2(at[0].get<float>(), at[1].get<float>());
        } else {
            if (!finite(at)) {
                error = which + "\"at\" expects a number for a blend by one parameter, got " +
                        JsonText::shown(at);
                return false;
            }
            entry.at = glm::vec2(at.get<float>(), 0);
        }
        b.entries.push_back(std::move(entry));
    }
    // weights needs ascending positions. The stable sort keeps clips at one position in their
    // written order.
    if (!b.twoD()) {
        std::stable_sort(b.entries.begin(), b.entries.end(),
                         [](const Entry& x, const Entry& y) { return x.at.x < y.at.x; });
    }
    pointer.clear();
    out = std::move(b);
    return true;
}

// The name is not part of the result, just as fromJson takes it as a separate argument.
json AnimationBlend::toJson() const {
    json j = json::object();
    if (twoD()) {
        j["parameters"] = parameters;
    } else if (!parameters.empty()) {
        j["parameter"] = parameters.front();
    }
    json list = json::array();
    for (const Entry& e : entries) {
        json at = twoD() ? json::array({e.at.x, e.at.y}) : json(e.at.x);
        list.push_back({{"clip", e.clip}, {"at", at}});
    }
    j["clips"] = list;
    return j;
}

}  // namespace platform
