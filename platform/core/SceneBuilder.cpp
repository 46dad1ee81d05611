#include "platform/core/SceneBuilder.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Clone.h"
#include "platform/core/Component.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using nlohmann::json;

// Finds where the value at a JSON pointer starts in the text, for messages. The text has
// already parsed, so the scan can trust its shape.
class Locator {
public:
    explicit Locator(const std::string& text) : t_(text) {}

    std::pair<int, int> lineColumn(const std::string& pointer) const {
        std::vector<std::string> tokens = split(pointer);
        std::size_t i = 0;
        std::size_t at = 0;
        if (!find(tokens, 0, i, at)) {
            at = 0;
        }
        int line = 1, column = 1;
        for (std::size_t k = 0; k < at && k < t_.size(); ++k) {
            if (t_[k] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        return {line, column};
    }

private:
    static std::vector<std::string> split(const std::string& pointer) {
        std::vector<std::string> out;
        std::size_t i = 0;
        while (i < pointer.size()) {
            std::size_t j = pointer.find('/', i + 1);
            std::string tok =
                pointer.substr(i + 1, j == std::string::npos ? std::string::npos : j - i - 1);
            std::string unescaped;
            for (std::size_t k = 0; k < tok.size(); ++k) {
                if (tok[k] == '~' && k + 1 < tok.size()) {
                    unescaped.push_back(tok[k + 1] == '1' ? '/' : '~');
                    ++k;
                } else {
                    unescaped.push_back(tok[k]);
                }
            }
            out.push_back(unescaped);
            if (j == std::string::npos) {
                break;
            }
            i = j;
        }
        return out;
    }

    void ws(std::size_t& i) const {
        while (i < t_.size() && std::isspace(static_cast<unsigned char>(t_[i]))) {
            ++i;
        }
    }

    std::string readString(std::size_t& i) const {
        std::string s;
        ++i;  // opening quote
        while (i < t_.size() && t_[i] != '"') {
            if (t_[i] == '\\' && i + 1 < t_.size()) {
                s.push_back(t_[i + 1]);
                i += 2;
            } else {
                s.push_back(t_[i++]);
            }
        }
        ++i;  // closing quote
        return s;
    }

    void skip(std::size_t& i) const {
        ws(i);
        if (i >= t_.size()) {
            return;
        }
        char c = t_[i];
        if (c == '"') {
            readString(i);
        } else if (c == '{' || c == '[') {
            int depth = 0;
            while (i < t_.size()) {
                char d = t_[i];
                if (d == '"') {
                    readString(i);
                    continue;
                }
                if (d == '{' || d == '[') {
                    ++depth;
                } else if (d == '}' || d == ']') {
                    if (--depth == 0) {
                        ++i;
                        return;
                    }
                }
                ++i;
            }
        } else {
            while (i < t_.size() && t_[i] != ',' && t_[i] != '}' && t_[i] != ']' &&
                   !std::isspace(static_cast<unsigned char>(t_[i]))) {
                ++i;
            }
        }
    }

    bool find(const std::vector<std::string>& tokens, std::size_t depth, std::size_t& i,
              std::size_t& at) const {
        ws(i);
        if (depth == tokens.size()) {
            at = i;
            return true;
        }
        if (i >= t_.size()) {
            return false;
        }
        if (t_[i] == '{') {
            ++i;
            while (true) {
                ws(i);
                if (i >= t_.size() || t_[i] == '}') {
                    return false;
                }
                std::size_t keyAt = i;
                std::string key = readString(i);
                ws(i);
                ++i;  // ':'
                if (key == tokens[depth]) {
                    if (depth + 1 == tokens.size()) {
                        // Point at the key itself: "field": value reads best from the key.
                        at = keyAt;
                        return true;
                    }
                    return find(tokens, depth + 1, i, at);
                }
                skip(i);
                ws(i);
                if (i < t_.size() && t_[i] == ',') {
                    ++i;
                }
            }
        }
        if (t_[i] == '[') {
            ++i;
            std::size_t want = std::strtoul(tokens[depth].c_str(), nullptr, 10);
            for (std::size_t k = 0;; ++k) {
                ws(i);
                if (i >= t_.size() || t_[i] == ']') {
                    return false;
                }
                if (k == want) {
                    return find(tokens, depth + 1, i, at);
                }
                skip(i);
                ws(i);
                if (i < t_.size() && t_[i] == ',') {
                    ++i;
                }
            }
        }
        return false;
    }

    const std::string& t_;
};

std::string escapeToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string tagList() {
    std::string s;
    for (std::string_view n : Tag::names()) {
        s += (s.empty() ? "" : ", ") + std::string(n);
    }
    return s;
}

// Deeper hierarchies than this are a broken or hostile file, not a level design; each level
// costs the builder a few hundred bytes of stack.
constexpr int kMaxObjectDepth = 100;
// Every object's path holds its parents' names, so one huge name would be copied into each
// object below it.
constexpr std::size_t kMaxNameBytes = 1024;

// An object path as a message shows it: long names (or very many of them) are cut.
std::string shownPath(const std::string& path) {
    return Log::printable(path, 2 * Log::kMaxQuotedBytes);
}

struct PendingComponent {
    Component* component;
    const json* entry;
    std::string pointer;
    std::string objectPath;
};

class Build final : public ValueContext {
public:
    Build(TemplateLibrary& templates, const std::string& file, const std::string& text)
        : templates_(templates), file_(file), text_(text) {}

    bool parse(json& out, std::string& error) { return JsonText::parse(file_, text_, out, error); }

    bool fail(const std::string& pointer, const std::string& objectPath,
              const std::string& message) {
        if (!error_.empty()) {
            return false;
        }
        auto [line, column] = Locator(text_).lineColumn(pointer);
        error_ = Log::printable(file_, 512) + ":" + std::to_string(line) + ":" +
                 std::to_string(column) + ": ";
        if (!objectPath.empty()) {
            error_ += "object \"" + shownPath(objectPath) + "\": ";
        }
        error_ += Log::printable(message, 1024);
        return false;
    }

    std::unique_ptr<SceneObject> object(const json& j, const std::string& pointer,
                                        const std::string& parentPath, int depth = 1) {
        static const char* kKeys[] = {
            "name",       "tag",      "active",   "position",         "rotation", "scale",
            "components", "children", "template", "keepAcrossScenes", "hidden",   "comment"};
        if (!j.is_object()) {
            fail(pointer, parentPath, "an object entry must be a JSON object");
            return nullptr;
        }
        if (depth > kMaxObjectDepth) {
            fail(pointer, parentPath,
                 "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        std::unique_ptr<SceneObject> obj;
        std::string name = j.contains("name") && j["name"].is_string()
                               ? j["name"].get<std::string>()
                               : std::string();
        if (name.size() > kMaxNameBytes) {
            fail(pointer + "/name", parentPath,
                 "\"name\" is " + std::to_string(name.size()) + " bytes long, more than the " +
                     std::to_string(kMaxNameBytes) + " a name may have");
            return nullptr;
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : kKeys) {
                known = known || key == k;
            }
            if (!known) {
                fail(pointer + "/" + escapeToken(key), path,
                     "unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                         "\" (allowed: name, tag, active, position, rotation, scale, "
                         "components, children, template, keepAcrossScenes, hidden)");
                return nullptr;
            }
        }
        bool fromTemplate = false;
        if (j.contains("template")) {
            const json& t = j["template"];
            if (!t.is_string()) {
                fail(pointer + "/template", path, "\"template\" expects a template name");
                return nullptr;
            }
            std::string err;
            auto tpl = templates_.get(t.get<std::string>(), err);
            if (!tpl) {
                fail(pointer + "/template", path, err);
                return nullptr;
            }
            obj = cloneDetached(tpl->prototype());
            fromTemplate = true;
            if (name.empty()) {
                name = obj->name();
                path = parentPath.empty() ? name : parentPath + "/" + name;
            }
        } else {
            if (!j.contains("name")) {
                fail(pointer, parentPath, "an object needs a \"name\"");
                return nullptr;
            }
            obj = std::make_unique<SceneObject>();
        }
        if (j.contains("name")) {
            if (!j["name"].is_string()) {
                fail(pointer + "/name", parentPath, "\"name\" expects a string");
                return nullptr;
            }
            obj->setName(name);
        }
        if (j.contains("tag")) {
            const json& t = j["tag"];
            auto tag = t.is_string() ? Tag::parse(t.get<std::string>()) : std::nullopt;
            if (!tag) {
                fail(pointer + "/tag", path,
                     "unknown tag " + JsonText::shown(t) + " (tags: " + tagList() + ")");
                return nullptr;
            }
            obj->setTag(*tag);
        }
        for (const char* flag : {"active", "keepAcrossScenes", "hidden"}) {
            if (!j.contains(flag)) {
                continue;
            }
            if (!j[flag].is_boolean()) {
                fail(pointer + "/" + flag, path,
                     std::string("\"") + flag + "\" expects a bool, got " +
                         JsonText::shown(j[flag]));
                return nullptr;
            }
            bool v = j[flag].get<bool>();
            if (std::string_view(flag) == "active") {
                obj->setActive(v);
            } else if (std::string_view(flag) == "hidden") {
                obj->setHidden(v);
            } else {
                obj->setKeepAcrossScenes(v);
            }
        }
        if (!transform(*obj, j, pointer, path)) {
            return nullptr;
        }
        if (j.contains("components")) {
            const json& list = j["components"];
            if (!list.is_array()) {
                fail(pointer + "/components", path, "\"components\" expects a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (!component(*obj, list[i], pointer + "/components/" + std::to_string(i), path,
                               fromTemplate)) {
                    return nullptr;
                }
            }
        }
        if (j.contains("children")) {
            const json& list = j["children"];
            if (!list.is_array()) {
                fail(pointer + "/children", path, "\"children\" expects a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                auto child =
                    object(list[i], pointer + "/children/" + std::to_string(i), path, depth + 1);
                if (!child) {
                    return nullptr;
                }
                obj->addChild(std::move(child));
            }
        }
        return obj;
    }

    bool transform(SceneObject& obj, const json& j, const std::string& pointer,
                   const std::string& path) {
        struct Item {
            const char* key;
            const ValueCodec& codec;
        };
        Item items[] = {{"position", codecOf<glm::vec3>()},
                        {"rotation", codecOf<glm::quat>()},
                        {"scale", codecOf<glm::vec3>()}};
        for (const Item& item : items) {
            if (!j.contains(item.key)) {
                continue;
            }
            std::string err;
            if (std::string_view(item.key) == "rotation") {
                glm::quat q;
                if (!item.codec.fromJson(&q, j[item.key], *this, err)) {
                    return fail(pointer + "/" + item.key, path,
                                std::string("\"") + item.key + "\" " + err);
                }
                obj.node().setLocalRotation(q);
            } else {
                glm::vec3 v;
                if (!item.codec.fromJson(&v, j[item.key], *this, err)) {
                    return fail(pointer + "/" + item.key, path,
                                std::string("\"") + item.key + "\" " + err);
                }
                if (std::string_view(item.key) == "position") {
                    obj.node().setLocalPosition(v);
                } else {
                    obj.node().setLocalScale(v);
                }
            }
        }
        return true;
    }

    bool component(SceneObject& obj, const json& entry, const std::string& pointer,
                   const std::string& path, bool fromTemplate) {
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            return fail(pointer, path, "a component entry needs a \"type\" name");
        }
        std::string typeName = entry["type"].get<std::string>();
        const TypeDesc* type = TypeRegistry::instance().find(typeName);
        if (type == nullptr || !type->isComponent()) {
            return fail(pointer + "/type", path,
                        "unknown component type \"" +
                            Log::printable(typeName, Log::kMaxQuotedBytes) + "\"");
        }
        Component* c = nullptr;
        if (fromTemplate) {
            for (const auto& existing : obj.components()) {
                if (&existing->typeDesc() == type) {
                    c = existing.get();
                    break;
                }
            }
        }
        if (c == nullptr) {
            if (!type->creatable()) {
                return fail(pointer + "/type", path,
                            "component type \"" + typeName + "\" cannot be created from a file");
            }
            c = &obj.addComponent(*type);
        }
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean()) {
                return fail(
                    pointer + "/enabled", path,
                    typeName + ".enabled expects a bool, got " + JsonText::shown(entry["enabled"]));
            }
            c->setEnabled(entry["enabled"].get<bool>());
        }
        pending_.push_back({c, &entry, pointer, path});
        return true;
    }

    bool fields() {
        for (const PendingComponent& p : pending_) {
            const TypeDesc& type = p.component->typeDesc();
            for (const auto& [key, value] : p.entry->items()) {
                if (key == "type" || key == "enabled" || key == "comment") {
                    continue;
                }
                std::string at = p.pointer + "/" + escapeToken(key);
                const FieldDesc* field = type.findField(key);
                if (field == nullptr) {
                    std::string why =
                        type.findStatic(key) ? " (it is a static value; scenes cannot set it)" : "";
                    return fail(at, p.objectPath,
                                type.name() + " has no field \"" +
                                    Log::printable(key, Log::kMaxQuotedBytes) + "\"" + why);
                }
                std::string err;
                if (!field->codec->fromJson(field->address(p.component), value, *this, err)) {
                    return fail(at, p.objectPath, type.name() + "." + key + " " + err);
                }
            }
        }
        return true;
    }

    SceneObject* findObject(std::string_view path, std::string& error) override {
        if (templateRoot_ != nullptr) {
            if (path.empty() || path == ".") {
                return templateRoot_;
            }
            if (SceneObject* o = templateRoot_->find(path)) {
                return o;
            }
            error = "reference to a missing object \"" + std::string(path) +
                    "\" (inside a template, paths start below its root)";
            return nullptr;
        }
        std::size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest =
            slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (rootIndex_.empty()) {
            // Scenes hold thousands of roots; look-ups by name must not walk them all.
            for (SceneObject* root : roots_) {
                rootIndex_[root->name()].push_back(root);
            }
        }
        auto it = rootIndex_.find(std::string(first));
        if (it != rootIndex_.end()) {
            for (SceneObject* root : it->second) {
                if (rest.empty()) {
                    return root;
                }
                if (SceneObject* o = root->find(rest)) {
                    return o;
                }
            }
        }
        error = "reference to a missing object \"" + std::string(path) + "\"";
        return nullptr;
    }

    std::shared_ptr<const Template> findTemplate(std::string_view name,
                                                 std::string& error) override {
        return templates_.get(name, error);
    }

    std::vector<SceneObject*> roots_;
    SceneObject* templateRoot_ = nullptr;
    std::string error_;

private:
    TemplateLibrary& templates_;
    const std::string& file_;
    const std::string& text_;
    std::vector<PendingComponent> pending_;
    std::unordered_map<std::string, std::vector<SceneObject*>> rootIndex_;
};

}  // namespace

bool SceneBuilder::buildScene(const std::string& file, const std::string& text,
                              std::vector<std::unique_ptr<SceneObject>>& roots,
                              std::string& error) {
    Build build(templates_, file, text);
    json doc;
    if (!build.parse(doc, error)) {
        return false;
    }
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        build.fail("", "", "a scene file holds {\"objects\": [...]}");
        error = build.error_;
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "objects" && key != "comment") {
            build.fail("/" + escapeToken(key), "",
                       "unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                           "\" (allowed: objects)");
            error = build.error_;
            return false;
        }
    }
    std::vector<std::unique_ptr<SceneObject>> built;
    const json& list = doc["objects"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto obj = build.object(list[i], "/objects/" + std::to_string(i), "");
        if (!obj) {
            error = build.error_;
            return false;
        }
        build.roots_.push_back(obj.get());
        built.push_back(std::move(obj));
    }
    if (!build.fields()) {
        error = build.error_;
        return false;
    }
    roots = std::move(built);
    return true;
}

bool SceneBuilder::buildTemplate(const std::string& file, const std::string& text,
                                 std::unique_ptr<SceneObject>& root, std::string& error) {
    Build build(templates_, file, text);
    json doc;
    if (!build.parse(doc, error)) {
        return false;
    }
    auto obj = build.object(doc, "", "");
    if (!obj) {
        error = build.error_;
        return false;
    }
    build.templateRoot_ = obj.get();
    if (!build.fields()) {
        error = build.error_;
        return false;
    }
    root = std::move(obj);
    return true;
}

}  // namespace platform
