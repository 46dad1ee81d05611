/*
 * Loads templates by name from JSON files, keeps each finished one in a shared map, and reads and
 * writes the fields that refer to them. A request goes from the map to a name check, a loop check,
 * the file and then SceneBuilder, which may ask for further templates on the same thread. The
 * mutex guards just the map, so building runs unlocked, and a template enters the map only once it
 * is complete.
 */
#include "platform/core/Template.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/TextFile.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

// Templates being built on this thread, to catch templates that refer to each other in a loop.
thread_local std::vector<std::string> tLoading;

// The name becomes part of a file path, so no slash is accepted and ".." is refused anywhere:
// "Car-v1.2" passes, "a..b" does not.
bool validName(std::string_view name) {
    if (name.empty() || name.size() > 128) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '-' || c == ' ' || c == '(' || c == ')' || c == '.';
        if (!ok) {
            return false;
        }
    }
    return name.find("..") == std::string_view::npos;
}

class TemplateRefCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a template ({\"template\": \"Name\"})"; }
    bool fromJson(void* v, const nlohmann::json& j, ValueContext& ctx,
                  std::string& e) const override {
        auto& out = *static_cast<TemplateRef*>(v);
        if (j.is_null()) {
            out = TemplateRef();
            return true;
        }
        // Exactly one key is allowed, so an object with a misspelt or additional key is an error
        // rather than partly ignored.
        if (!j.is_object() || j.size() != 1 || !j.contains("template") ||
            !j["template"].is_string()) {
            e = "expects " + describe() + ", got " + JsonText::shown(j);
            return false;
        }
        auto t = ctx.findTemplate(j["template"].get<std::string>(), e);
        if (!t) {
            return false;
        }
        out = TemplateRef(std::move(t));
        return true;
    }
    // An empty reference is written as "null", which fromText turns back into an empty reference.
    std::string toText(const void* v) const override {
        const auto& r = *static_cast<const TemplateRef*>(v);
        return r ? r.name() : "null";
    }
    bool fromText(void* v, std::string_view t, ValueContext& ctx, std::string& e) const override {
        auto& out = *static_cast<TemplateRef*>(v);
        if (t == "null" || t.empty()) {
            out = TemplateRef();
            return true;
        }
        auto tpl = ctx.findTemplate(t, e);
        if (!tpl) {
            return false;
        }
        out = TemplateRef(std::move(tpl));
        return true;
    }
    // Both fields end up sharing one template, and since it lies outside the copied tree there is
    // nothing to remap.
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<TemplateRef*>(d) = *static_cast<const TemplateRef*>(s);
    }
};

}  // namespace

const ValueCodec& TemplateRef::codec() {
    static TemplateRefCodec c;
    return c;
}

// The map is searched before the name is checked, so a template put in by add is found even if its
// name could not be a file name. On failure nothing is stored, and a later call tries the file
// again.
std::shared_ptr<const Template> TemplateLibrary::get(std::string_view name, std::string& error) {
    {
        std::lock_guard lock(mutex_);
        auto it = loaded_.find(std::string(name));
        if (it != loaded_.end()) {
            return it->second;
        }
    }
    if (!validName(name)) {
        error = "bad template name \"" + Log::printable(name, Log::kMaxQuotedBytes) + "\"";
        return nullptr;
    }
    // If A refers to B and B to A, the list holds A and B when A is asked for again, and the
    // request fails instead of recursing without end.
    for (const std::string& n : tLoading) {
        if (n == name) {
            error = "template \"" + std::string(name) + "\" refers to itself through its fields";
            return nullptr;
        }
    }
    std::filesystem::path file = folder_ / (std::string(name) + ".json");
    std::string shownName = "templates/" + std::string(name) + ".json";
    std::string text;
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone passes here and gets
    // its error from the read below.
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) {
        error = "missing template \"" + std::string(name) + "\" (no file " + shownName + ")";
        return nullptr;
    }
    if (!TextFile::read(file, shownName, TextFile::kMaxSceneBytes, text, error)) {
        error = "template \"" + std::string(name) + "\" cannot be used: " + error;
        return nullptr;
    }
    tLoading.emplace_back(name);
    std::unique_ptr<SceneObject> root;
    SceneBuilder builder(*this);
    std::string buildError;
    bool ok = builder.buildTemplate(shownName, text, root, buildError);
    tLoading.pop_back();
    if (!ok) {
        error = "template \"" + std::string(name) + "\" is broken: " + buildError;
        return nullptr;
    }
    auto t = std::make_shared<const Template>(std::string(name), std::move(root));
    // Another thread may have built the same template meanwhile; emplace then keeps the earlier
    // one, and both callers receive that same object.
    std::lock_guard lock(mutex_);
    auto [it, inserted] = loaded_.emplace(std::string(name), t);
    return it->second;
}

// Replaces an entry of the same name; references already handed out keep the old template alive.
void TemplateLibrary::add(std::shared_ptr<const Template> t) {
    std::lock_guard lock(mutex_);
    loaded_[t->name()] = std::move(t);
}

}  // namespace platform
