/*
 * Reads the table of physics layers from JSON and answers lookups on it. Loading fetches the text
 * and hands it to the parser, which fills a local table and moves it to the caller once everything
 * has passed, so a failed read leaves the caller's table untouched. Layer names must become
 * indices first, because the ignored pairs and the skipped query layers are stored as bits at
 * those indices. A mutex guards the process-wide pointer to the active table; readers get a shared
 * pointer to a const table and can go on using it after another has taken its place.
 */
#include "platform/physics/PhysicsLayers.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/JsonLocator.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {
namespace {

using nlohmann::json;

// How much of the list of layers a message shows: all of any sensible table.
constexpr std::size_t kMaxListBytes = 400;
// Layer names are quoted in messages about every collider that names them: short and printable.
constexpr std::size_t kMaxNameBytes = 64;

// The limit counts bytes, not characters, and bytes from 0x80 up pass, so UTF-8 names are
// accepted. The cast to unsigned matters: where char is signed, those bytes would be negative and
// fall below 0x20.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameBytes) {
        return false;
    }
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            return false;
        }
    }
    return true;
}

std::mutex gActiveMutex;
std::shared_ptr<const PhysicsLayers> gActive;

}  // namespace

PhysicsLayers::PhysicsLayers() {
    names_.push_back("Default");
    // Bit 0 alone: the one layer collides with itself and is what default queries see.
    collide_[0] = 1u;
    queryDefault_ = 1u;
}

int PhysicsLayers::index(std::string_view name) const {
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

LayerMask PhysicsLayers::all() const {
    // Shifting a 32-bit value by 32 is undefined, so a full table takes the all-ones mask
    // directly. Three layers give (1 << 3) - 1 = 7.
    return names_.size() >= 32 ? ~0u : (1u << names_.size()) - 1u;
}

std::string PhysicsLayers::nameList() const {
    std::string s;
    for (const std::string& n : names_) {
        s += (s.empty() ? "" : ", ") + n;
    }
    // Names come from a file: whatever they hold, the message they go into stays one line.
    return Log::printable(s, kMaxListBytes);
}

bool PhysicsLayers::load(const std::filesystem::path& file, PhysicsLayers& out,
                         std::string& error) {
    std::string text;
    std::string why;
    if (!TextFile::read(file, file.string(), TextFile::kMaxSmallBytes, text, why)) {
        error = "cannot read the physics layers file: " + why;
        return false;
    }
    return parse(file.string(), text, out, error);
}

bool PhysicsLayers::parse(const std::string& fileName, const std::string& text, PhysicsLayers& out,
                          std::string& error) {
    json doc;
    // Never throws, and refuses deep nesting before the position scan below walks the text.
    if (!JsonText::parse(fileName, text, doc, error)) {
        return false;
    }
    const JsonLocator locator(text);
    auto fail = [&](const std::string& pointer, const std::string& message, bool key = false) {
        error = locator.where(fileName, pointer,
                              key ? JsonLocator::Member::Key : JsonLocator::Member::Value) +
                message;
        return false;
    };
    if (!doc.is_object()) {
        return fail("", "expects an object with \"layers\"");
    }
    // Refusing unknown keys keeps a misspelt "ignore" from quietly leaving its pairs colliding.
    for (const auto& [key, value] : doc.items()) {
        if (key != "layers" && key != "ignore" && key != "queriesSkip" &&
            key != "queriesHitTriggers" && key != "comment") {
            return fail("/" + JsonLocator::escapeToken(key),
                        "unknown key " + JsonText::quoted(key) +
                            " (expected layers, ignore, queriesSkip, queriesHitTriggers, "
                            "comment)",
                        true);
        }
    }
    PhysicsLayers table;
    // The constructor has already put "Default" in. Cleared, the table takes its indices from the
    // order in the file alone, and the file's own "Default" is not refused as a duplicate.
    table.names_.clear();
    const json* layers = doc.contains("layers") ? &doc["layers"] : nullptr;
    if (layers == nullptr || !layers->is_array() || layers->empty()) {
        return fail(layers ? "/layers" : "", "\"layers\" expects a list of layer names");
    }
    if (layers->size() > static_cast<std::size_t>(kMaxLayers)) {
        return fail("/layers", "at most " + std::to_string(kMaxLayers) + " layers, got " +
                                   std::to_string(layers->size()));
    }
    for (std::size_t i = 0; i < layers->size(); ++i) {
        const json& n = (*layers)[i];
        std::string at = "/layers/" + std::to_string(i);
        if (!n.is_string() || !plainName(n.get_ref<const std::string&>())) {
            return fail(at, "a layer name must be a string of 1 to " +
                                std::to_string(kMaxNameBytes) +
                                " bytes without control characters, got " + JsonText::shown(n));
        }
        if (table.index(n.get<std::string>()) >= 0) {
            return fail(at, "layer " + JsonText::quoted(n.get<std::string>()) + " is listed twice");
        }
        table.names_.push_back(n.get<std::string>());
    }
    if (table.index("Default") < 0) {
        return fail("/layers",
                    "the layers must include \"Default\" (the layer of a collider "
                    "that names none)");
    }
    // Rows past the last layer stay 0. The rows in use start from all(), which depends on the
    // number of names, so this has to come after the whole list has been read.
    table.collide_.fill(0);
    for (int i = 0; i < table.count(); ++i) {
        table.collide_[static_cast<std::size_t>(i)] = table.all();
    }
    // Turns a name into an index. On failure the error is already set, so callers just return
    // false and must not use the index, which may be -1.
    auto layerAt = [&](const json& j, const std::string& at, int& index) {
        if (!j.is_string()) {
            return fail(at, "expects a layer name");
        }
        index = table.index(j.get<std::string>());
        if (index < 0) {
            return fail(at, "unknown layer " + JsonText::quoted(j.get<std::string>()) +
                                " (layers: " + table.nameList() + ")");
        }
        return true;
    };
    if (doc.contains("ignore")) {
        const json& ignore = doc["ignore"];
        if (!ignore.is_array()) {
            return fail("/ignore", "\"ignore\" expects a list of [layer, layer] pairs");
        }
        for (std::size_t i = 0; i < ignore.size(); ++i) {
            std::string at = "/ignore/" + std::to_string(i);
            const json& pair = ignore[i];
            if (!pair.is_array() || pair.size() != 2) {
                return fail(at, "expects a pair of layer names, like [\"Bullet\", \"Bullet\"]");
            }
            int a = 0, b = 0;
            if (!layerAt(pair[0], at + "/0", a) || !layerAt(pair[1], at + "/1", b)) {
                return false;
            }
            // Both rows are cleared to keep the matrix symmetric. With three layers and the pair
            // (1, 2), row 1 goes from 7 to 3 and row 2 from 7 to 5. A layer paired with itself
            // loses its own bit.
            table.collide_[static_cast<std::size_t>(a)] &= ~(1u << b);
            table.collide_[static_cast<std::size_t>(b)] &= ~(1u << a);
        }
    }
    table.queryDefault_ = table.all();
    if (doc.contains("queriesSkip")) {
        const json& skip = doc["queriesSkip"];
        if (!skip.is_array()) {
            return fail("/queriesSkip", "\"queriesSkip\" expects a list of layer names");
        }
        for (std::size_t i = 0; i < skip.size(); ++i) {
            int a = 0;
            if (!layerAt(skip[i], "/queriesSkip/" + std::to_string(i), a)) {
                return false;
            }
            table.queryDefault_ &= ~(1u << a);
        }
    }
    if (doc.contains("queriesHitTriggers")) {
        if (!doc["queriesHitTriggers"].is_boolean()) {
            return fail("/queriesHitTriggers", "\"queriesHitTriggers\" expects true or false");
        }
        table.queriesHitTriggers_ = doc["queriesHitTriggers"].get<bool>();
    }
    out = std::move(table);
    return true;
}

std::shared_ptr<const PhysicsLayers> PhysicsLayers::active() {
    std::lock_guard lock(gActiveMutex);
    return gActive;
}

void PhysicsLayers::setActive(std::shared_ptr<const PhysicsLayers> layers) {
    std::lock_guard lock(gActiveMutex);
    gActive = std::move(layers);
}

}  // namespace platform
