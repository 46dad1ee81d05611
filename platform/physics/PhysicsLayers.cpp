#include "platform/physics/PhysicsLayers.h"

#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {
namespace {

using nlohmann::json;

// Where each value of an already parsed JSON text starts, by JSON pointer, so that messages can
// point at the line and column of what is wrong.
class ValuePositions {
public:
    explicit ValuePositions(const std::string& text) : t_(text) {
        std::size_t i = 0;
        value(i, "");
    }

    /// Where the value at `pointer` starts, or the key that names it.
    std::string at(const std::string& pointer, bool key = false) const {
        auto it = offsets_.find(key ? pointer + "#key" : pointer);
        std::size_t offset = it == offsets_.end() ? 0 : it->second;
        return lineColumn(t_, offset);
    }

    static std::string lineColumn(const std::string& text, std::size_t offset) {
        int line = 1, column = 1;
        for (std::size_t k = 0; k < offset && k < text.size(); ++k) {
            if (text[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return std::to_string(line) + ":" + std::to_string(column);
    }

private:
    void ws(std::size_t& i) const {
        while (i < t_.size() && std::isspace(static_cast<unsigned char>(t_[i]))) {
            ++i;
        }
    }

    std::string string(std::size_t& i) const {
        std::string s;
        ++i;
        while (i < t_.size() && t_[i] != '"') {
            if (t_[i] == '\\' && i + 1 < t_.size()) {
                s.push_back(t_[i + 1]);
                i += 2;
            } else {
                s.push_back(t_[i++]);
            }
        }
        ++i;
        return s;
    }

    void value(std::size_t& i, const std::string& pointer) {
        ws(i);
        offsets_.emplace(pointer, i);
        if (i >= t_.size()) {
            return;
        }
        if (t_[i] == '{') {
            ++i;
            for (;;) {
                ws(i);
                if (i >= t_.size() || t_[i] == '}') {
                    ++i;
                    return;
                }
                if (t_[i] == ',') {
                    ++i;
                    continue;
                }
                std::size_t keyAt = i;
                std::string key = string(i);
                offsets_.emplace(pointer + "/" + key + "#key", keyAt);
                ws(i);
                ++i;  // ':'
                value(i, pointer + "/" + key);
            }
        }
        if (t_[i] == '[') {
            ++i;
            for (int n = 0;;) {
                ws(i);
                if (i >= t_.size() || t_[i] == ']') {
                    ++i;
                    return;
                }
                if (t_[i] == ',') {
                    ++i;
                    continue;
                }
                value(i, pointer + "/" + std::to_string(n++));
            }
        }
        if (t_[i] == '"') {
            string(i);
            return;
        }
        while (i < t_.size() && t_[i] != ',' && t_[i] != '}' && t_[i] != ']' &&
               !std::isspace(static_cast<unsigned char>(t_[i]))) {
            ++i;
        }
    }

    const std::string& t_;
    std::unordered_map<std::string, std::size_t> offsets_;
};

std::mutex gActiveMutex;
std::shared_ptr<const PhysicsLayers> gActive;

}  // namespace

PhysicsLayers::PhysicsLayers() {
    names_.push_back("Default");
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
    return names_.size() >= 32 ? ~0u : (1u << names_.size()) - 1u;
}

std::string PhysicsLayers::nameList() const {
    std::string s;
    for (const std::string& n : names_) {
        s += (s.empty() ? "" : ", ") + n;
    }
    return s;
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
    ValuePositions positions(text);
    auto fail = [&](const std::string& pointer, const std::string& message, bool key = false) {
        error = fileName + ":" + positions.at(pointer, key) + ": " + message;
        return false;
    };
    if (!doc.is_object()) {
        return fail("", "expects an object with \"layers\"");
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "layers" && key != "ignore" && key != "queriesSkip" &&
            key != "queriesHitTriggers" && key != "comment") {
            return fail("/" + key,
                        "unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                            "\" (expected layers, ignore, queriesSkip, queriesHitTriggers, "
                            "comment)",
                        true);
        }
    }
    PhysicsLayers table;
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
        if (!n.is_string() || n.get<std::string>().empty()) {
            return fail(at, "a layer name must be a non-empty string");
        }
        if (table.index(n.get<std::string>()) >= 0) {
            return fail(at, "layer \"" + n.get<std::string>() + "\" is listed twice");
        }
        table.names_.push_back(n.get<std::string>());
    }
    if (table.index("Default") < 0) {
        return fail("/layers",
                    "the layers must include \"Default\" (the layer of a collider "
                    "that names none)");
    }
    table.collide_.fill(0);
    for (int i = 0; i < table.count(); ++i) {
        table.collide_[static_cast<std::size_t>(i)] = table.all();
    }
    auto layerAt = [&](const json& j, const std::string& at, int& index) {
        if (!j.is_string()) {
            return fail(at, "expects a layer name");
        }
        index = table.index(j.get<std::string>());
        if (index < 0) {
            return fail(at, "unknown layer \"" + j.get<std::string>() +
                                "\" (layers: " + table.nameList() + ")");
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
