/*
 * Keeps the options of each clip in a vector sorted by clip name and converts them to and from
 * JSON. The codec sends both parsed JSON and text to read(), which checks every option and
 * replaces the target only after the whole object passed. In the other direction write() leaves
 * out options that are at their default, so the text holds just what differs. find() and set()
 * both depend on the sorted order.
 */
#include "platform/anim/ClipSettings.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using nlohmann::json;

bool read(const json& j, ClipSettings& out, std::string& error) {
    if (!j.is_object()) {
        error =
            "expects {CLIP: {\"loop\": bool, \"speed\": number, \"from\": ANIMATION, "
            "\"source\": SOURCE}, ...}, got " +
            JsonText::shown(j);
        return false;
    }
    ClipSettings s;
    for (const auto& [name, value] : j.items()) {
        const std::string which = "clip " + JsonText::quoted(name) + ": ";
        if (!value.is_object()) {
            error = which + "expects an object of options, got " + JsonText::shown(value);
            return false;
        }
        // Starts from the defaults, so an omitted option keeps its own: {"speed": 2} leaves loop
        // unset and both names empty.
        ClipOptions o;
        for (const auto& [key, v] : value.items()) {
            if (key == "loop") {
                if (!v.is_boolean()) {
                    error = which + "\"loop\" expects a bool, got " + JsonText::shown(v);
                    return false;
                }
                o.loop = v.get<bool>();
            } else if (key == "speed") {
                float speed = 0;
                // Zero is accepted; -0.5 is refused although it is a proper number.
                if (!JsonText::toFloat(v, speed) || speed < 0) {
                    error =
                        which + "\"speed\" expects a number not below 0, got " + JsonText::shown(v);
                    return false;
                }
                o.speed = speed;
            } else if (key == "from" || key == "source") {
                if (!v.is_string()) {
                    error = which + JsonText::quoted(key) + " expects a name, got " +
                            JsonText::shown(v);
                    return false;
                }
                (key == "from" ? o.from : o.source) = v.get<std::string>();
            } else if (key != "comment") {
                // A misspelt option such as "lop" fails the read instead of being silently
                // ignored. A "comment" is accepted but not stored, so write() cannot bring it
                // back.
                error = which + "unknown option " + JsonText::quoted(key) +
                        " (expected loop, speed, from, source)";
                return false;
            }
        }
        s.set(name, std::move(o));
    }
    out = std::move(s);
    return true;
}

json write(const ClipSettings& s) {
    json j = json::object();
    for (const auto& [name, o] : s.entries) {
        json e = json::object();
        // Tests whether loop was set, not its value: an explicit false must be written, because
        // leaving it out hands the choice back to the source.
        if (o.loop) {
            e["loop"] = *o.loop;
        }
        if (o.speed != 1) {
            e["speed"] = o.speed;
        }
        if (!o.from.empty()) {
            e["from"] = o.from;
        }
        if (!o.source.empty()) {
            e["source"] = o.source;
        }
        // Stored even when no option was written, so an entry with defaults survives as "idle":
        // {}.
        j[name] = e;
    }
    return j;
}

class ClipSettingsCodec final : public ValueCodec {
public:
    std::string describe() const override {
        return "clip options ({\"shoot\": {\"loop\": false, \"speed\": 1}})";
    }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        return read(j, *static_cast<ClipSettings*>(v), e);
    }
    std::string toText(const void* v) const override {
        return write(*static_cast<const ClipSettings*>(v)).dump();
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        json j;
        std::string why;
        // Text that is not JSON is reported with a quote of the input; valid JSON of the wrong
        // shape gets the message of read() instead.
        if (!JsonText::parse("the value", t, j, why)) {
            e = "expects clip options as JSON, got " + Log::printable(t, Log::kMaxQuotedBytes) +
                " (" + why + ")";
            return false;
        }
        return read(j, *static_cast<ClipSettings*>(v), e);
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<ClipSettings*>(d) = *static_cast<const ClipSettings*>(s);
    }
};

}  // namespace

const ClipOptions* ClipSettings::find(std::string_view name) const {
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const auto& e, std::string_view n) { return e.first < n; });
    // The pointer leads into the vector, so it must not be kept across a later set().
    return it != entries.end() && it->first == name ? &it->second : nullptr;
}

void ClipSettings::set(const std::string& name, ClipOptions options) {
    auto it = std::lower_bound(entries.begin(), entries.end(), name,
                               [](const auto& e, const std::string& n) { return e.first < n; });
    if (it != entries.end() && it->first == name) {
        // Replaces the options whole, without merging: setting only a speed over an entry with
        // loop false leaves loop unset.
        it->second = std::move(options);
    } else {
        // The lower bound is the first greater name here, so inserting before it keeps the entries
        // sorted.
        entries.insert(it, {name, std::move(options)});
    }
}

const ValueCodec& ClipSettings::codec() {
    static ClipSettingsCodec c;
    return c;
}

}  // namespace platform
