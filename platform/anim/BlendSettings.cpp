/*
 * Keeps blends in a vector sorted by name and converts them to and from JSON through a codec. JSON
 * and text input both end in read(), which fills a fresh set and hands it over only when every
 * blend parsed; text output goes through write(). find() and set() search by halving, so code that
 * changes the vector directly must keep its order.
 */
#include "platform/anim/BlendSettings.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using nlohmann::json;

bool read(const json& j, BlendSettings& out, std::string& error) {
    if (!j.is_object()) {
        error = "expects {BLEND: {\"parameter(s)\": ..., \"clips\": [...]}, ...}, got " +
                JsonText::shown(j);
        return false;
    }
    BlendSettings s;
    for (const auto& [name, value] : j.items()) {
        AnimationBlend blend;
        // Only the reason goes into the message: this function has no source text in which a
        // pointer could be turned into a line.
        std::string why, pointer;
        if (!AnimationBlend::fromJson(name, value, blend, why, pointer)) {
            error = "blend " + JsonText::quoted(name) + ": " + why;
            return false;
        }
        s.set(std::move(blend));
    }
    // Assigned last, so a fault in the third blend leaves the target as it was instead of holding
    // just the first two.
    out = std::move(s);
    return true;
}

json write(const BlendSettings& s) {
    json j = json::object();
    for (const AnimationBlend& b : s.blends) {
        j[b.name] = b.toJson();
    }
    return j;
}

class BlendSettingsCodec final : public ValueCodec {
public:
    std::string describe() const override {
        return "blends ({\"move\": {\"parameters\": [\"horizontal\", \"vertical\"], "
               "\"clips\": [...]}})";
    }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        return read(j, *static_cast<BlendSettings*>(v), e);
    }
    std::string toText(const void* v) const override {
        return write(*static_cast<const BlendSettings*>(v)).dump();
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        json j;
        std::string why;
        if (!JsonText::parse("the value", t, j, why)) {
            e = "expects blends as JSON, got " + Log::printable(t, Log::kMaxQuotedBytes) + " (" +
                why + ")";
            return false;
        }
        return read(j, *static_cast<BlendSettings*>(v), e);
    }
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<BlendSettings*>(d) = *static_cast<const BlendSettings*>(s);
    }
};

}  // namespace

const AnimationBlend* BlendSettings::find(std::string_view name) const {
    auto it =
        std::lower_bound(blends.begin(), blends.end(), name,
                         [](const AnimationBlend& b, std::string_view n) { return b.name < n; });
    // The search stops at the first name not below the wanted one, which may be another name or
    // the end, so both are checked. The pointer leads into the vector, and a later set() can
    // invalidate it.
    return it != blends.end() && it->name == name ? &*it : nullptr;
}

void BlendSettings::set(AnimationBlend blend) {
    auto it =
        std::lower_bound(blends.begin(), blends.end(), blend.name,
                         [](const AnimationBlend& b, const std::string& n) { return b.name < n; });
    if (it != blends.end() && it->name == blend.name) {
        *it = std::move(blend);
    } else {
        // Inserting at the found place keeps the order: "jump" added to "idle" and "move" lands
        // before "move".
        blends.insert(it, std::move(blend));
    }
}

const ValueCodec& BlendSettings::codec() {
    static BlendSettingsCodec c;
    return c;
}

}  // namespace platform
