/*
 * Loads named materials from JSON and shares one object per file among its holders. A scene field
 * goes through the codec, or code through MaterialRef::named(), to MaterialLibrary::get(), which
 * checks the name, looks for a living material under the normalised path and otherwise makes one
 * from the file. The library stores weak pointers, so the holders alone keep a material alive. Its
 * mutex guards the map and the loading, not later edits to a Material's fields.
 */
#include "platform/render/Material.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using nlohmann::json;

// Keeps a name to a single file name inside the materials folder: 1 to 128 characters, no slash,
// no "..". "Rider-1 (old)" passes, "skins/a" does not.
bool validName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == ' ' || c == '.' || c == '(' || c == ')';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Wants exactly n numbers. Elements before a bad one are already written when it returns false, so
// out should be a scratch object.
bool readVec(const json& j, int n, float* out) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!JsonText::toFloat(j[i], out[i])) {
            return false;
        }
    }
    return true;
}

// Without an engine the path is empty, and the library then looks under materials/ relative to the
// working directory.
std::filesystem::path contentOfRunningEngine() {
    Engine* e = Engine::tryCurrent();
    return e ? e->contentDir() : std::filesystem::path();
}

// Converts a MaterialRef field to and from JSON and text. JSON null, the text null and an empty
// string all mean no material; other strings are looked up through resolve(). A failed conversion
// leaves the field as it was.
class MaterialRefCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a material name (\"RiderSkin\")"; }
    bool fromJson(void* v, const json& j, ValueContext&, std::string& e) const override {
        if (j.is_null()) {
            *static_cast<MaterialRef*>(v) = MaterialRef();
            return true;
        }
        if (!j.is_string()) {
            e = "expects " + describe() + ", got " + JsonText::shown(j);
            return false;
        }
        return resolve(v, j.get<std::string>(), e);
    }
    std::string toText(const void* v) const override {
        const auto& r = *static_cast<const MaterialRef*>(v);
        return r ? r.name() : "null";
    }
    bool fromText(void* v, std::string_view t, ValueContext&, std::string& e) const override {
        if (t == "null") {
            *static_cast<MaterialRef*>(v) = MaterialRef();
            return true;
        }
        return resolve(v, t, e);
    }
    // Copies only the pointer: source and copy go on sharing one Material.
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<MaterialRef*>(d) = *static_cast<const MaterialRef*>(s);
    }

private:
    static bool resolve(void* v, std::string_view name, std::string& e) {
        auto& out = *static_cast<MaterialRef*>(v);
        if (name.empty()) {
            out = MaterialRef();
            return true;
        }
        auto m = MaterialLibrary::instance().get(contentOfRunningEngine(), name, e);
        if (!m) {
            return false;
        }
        out = MaterialRef(std::move(m));
        return true;
    }
};

}  // namespace

bool Material::parse(const std::string& shownFile, const std::string& text, Material& out,
                     std::string& error) {
    json j;
    if (!JsonText::parse(shownFile, text, j, error)) {
        return false;
    }
    if (!j.is_object()) {
        error = shownFile + ": a material file holds one object";
        return false;
    }
    // Works on a copy of out: keys the file leaves out keep the values out had, the name included,
    // and an error at any key leaves out untouched.
    Material m = out;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& value = it.value();
        bool ok = true;
        if (key == "color") {
            ok = readVec(value, 4, &m.color.x);
        } else if (key == "mainTexture") {
            ok = value.is_string() || value.is_null();
            if (ok) {
                m.mainTexture = value.is_null() ? std::string() : value.get<std::string>();
            }
        } else if (key == "tiling") {
            ok = readVec(value, 2, &m.tiling.x);
        } else if (key == "offset") {
            ok = readVec(value, 2, &m.offset.x);
        } else if (key == "comment") {
            ok = true;
        } else {
            // An unknown key fails the whole file, so a typo such as "colour" is reported rather
            // than ignored.
            error = shownFile + ": unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                    "\" (expected color, mainTexture, tiling, offset)";
            return false;
        }
        if (!ok) {
            const char* want = key == "color"         ? "four numbers [r, g, b, a]"
                               : key == "mainTexture" ? "a texture name"
                                                      : "two numbers";
            error = shownFile + ": \"" + key + "\" expects " + want + ", got " +
                    JsonText::shown(value) +
                    (value.is_number() ? " (numbers must fit a float)" : "");
            return false;
        }
    }
    out = std::move(m);
    return true;
}

MaterialRef MaterialRef::named(std::string_view name) {
    std::string error;
    auto m = MaterialLibrary::instance().get(contentOfRunningEngine(), name, error);
    if (!m) {
        Log::error("RENDER: " + error);
        return MaterialRef();
    }
    return MaterialRef(std::move(m));
}

const ValueCodec& MaterialRef::codec() {
    static MaterialRefCodec c;
    return c;
}

MaterialLibrary& MaterialLibrary::instance() {
    static MaterialLibrary library;
    return library;
}

std::shared_ptr<Material> MaterialLibrary::get(const std::filesystem::path& contentDir,
                                               std::string_view name, std::string& error) {
    if (!validName(name)) {
        error = "bad material name \"" + std::string(name) + "\"";
        return nullptr;
    }
    const std::filesystem::path file = contentDir / "materials" / (std::string(name) + ".json");
    // Normalising is textual: "content/./materials/A.json" and "content/materials/A.json" share
    // one entry, while links are not resolved.
    const std::string key = file.lexically_normal().string();
    // Held through the file read, so two threads asking for one name cannot both load it and end
    // up with different objects.
    std::lock_guard lock(mutex_);
    if (auto it = shared_.find(key); it != shared_.end()) {
        if (auto m = it->second.lock()) {
            return m;
        }
    }
    const std::string shown = "materials/" + std::string(name) + ".json";
    auto m = std::make_shared<Material>();
    m->name = std::string(name);
    std::error_code ec;
    // Looks at the link itself, not its target: a dangling link or a status error goes on to
    // read() instead of passing for an absent file.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found) {
        std::string text;
        if (!TextFile::read(file, shown, TextFile::kMaxSmallBytes, text, error) ||
            !Material::parse(shown, text, *m, error)) {
            return nullptr;
        }
    } else {
        // A material is a shared slot that the game may fill at run time; the file only gives
        // it a starting look.
        Log::warning("RENDER: material \"" + std::string(name) + "\" has no file " + shown +
                     "; it starts white with no texture");
    }
    // Drops dead entries whenever a material is added here, so the map does not grow with every
    // name ever used.
    std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
    shared_[key] = m;
    return m;
}

// A living material under that name is overwritten in place, so its present holders see the new
// look at once. Otherwise the returned pointer is the only owner, and dropping it loses the
// material. The key must be computed before material is moved from.
std::shared_ptr<Material> MaterialLibrary::define(const std::filesystem::path& contentDir,
                                                  Material material) {
    const std::string key =
        (contentDir / "materials" / (material.name + ".json")).lexically_normal().string();
    std::lock_guard lock(mutex_);
    if (auto it = shared_.find(key); it != shared_.end()) {
        if (auto m = it->second.lock()) {
            *m = std::move(material);
            return m;
        }
    }
    auto m = std::make_shared<Material>(std::move(material));
    shared_[key] = m;
    return m;
}

}  // namespace platform
