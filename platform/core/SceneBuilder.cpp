/*
 * Builds detached object trees from JSON in two passes. The first walks the object entries
 * recursively, creating or cloning each object, applying its own settings and adding its
 * components, and queues every component entry it accepts. The second decodes the fields of the
 * queued entries once the whole tree stands, so a field can refer to an object that comes later in
 * the file. Field codecs call back into the builder to resolve object paths and templates, so the
 * roots must be handed over between the passes. The first error is the one reported, and the
 * caller's output is assigned only after both passes succeed.
 */
#include "platform/core/SceneBuilder.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/Clone.h"
#include "platform/core/Component.h"
#include "platform/core/JsonLocator.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/TypeRegistry.h"

namespace platform {
namespace {

using nlohmann::json;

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

// A component whose fields still wait to be decoded. `component` points into the tree being built
// and `entry` into the parsed document, so both must stay alive until fields() has run. The other
// two members serve error messages.
struct PendingComponent {
    Component* component;
    const json* entry;
    std::string pointer;
    std::string objectPath;
};

// The state of one build of one file. The file name and text are held by reference and must
// outlive it. Nothing here is cleared between runs, so each file needs a Build of its own.
class Build final : public ValueContext {
public:
    Build(TemplateLibrary& templates, const std::string& file, const std::string& text)
        : templates_(templates), file_(file), text_(text) {}

    // A syntax error goes straight into the caller's `error` and leaves error_ empty, so callers
    // return at once here instead of copying error_ as they do after the other steps.
    bool parse(json& out, std::string& error) { return JsonText::parse(file_, text_, out, error); }

    // Records an error at a JSON pointer: "/objects/3/children/0/tag" is the tag of the first
    // child of the fourth root. Both exits return false, so functions returning bool can end with
    // `return fail(...)`, while object() returns null after it.
    bool fail(const std::string& pointer, const std::string& objectPath,
              const std::string& message) {
        // The first message stands; a later failure cannot replace the one nearest the cause.
        if (!error_.empty()) {
            return false;
        }
        error_ = JsonLocator(text_).where(Log::printable(file_, 512), pointer);
        if (!objectPath.empty()) {
            error_ += "object \"" + shownPath(objectPath) + "\": ";
        }
        error_ += Log::printable(message, 1024);
        return false;
    }

    // Builds one object with everything below it, or returns null with the error recorded. The
    // order matters: a template is cloned first, then the entry's own keys are laid over the
    // clone. Component fields are still undecoded on return; fields() fills them.
    std::unique_ptr<SceneObject> object(const json& j, const std::string& pointer,
                                        const std::string& parentPath, int depth = 1) {
        static const char* kKeys[] = {
            "name",       "tag",      "active",   "position",         "rotation", "scale",
            "components", "children", "template", "keepAcrossScenes", "hidden",   "comment"};
        // This comes before any look-up by key. On a const json, operator[] needs the key to be
        // present, which is why each access below follows a contains() check.
        if (!j.is_object()) {
            fail(pointer, parentPath, "an object entry must be a JSON object");
            return nullptr;
        }
        // A root has depth 1, so level 100 still builds and level 101 is refused before it can
        // recurse further.
        if (depth > kMaxObjectDepth) {
            fail(pointer, parentPath,
                 "objects are nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
            return nullptr;
        }
        std::unique_ptr<SceneObject> obj;
        // A name of the wrong type is read as empty for now and refused further down, where the
        // object's name is set.
        std::string name = j.contains("name") && j["name"].is_string()
                               ? j["name"].get<std::string>()
                               : std::string();
        // Checked before the path is put together, so an oversized name never gets into the paths
        // of the objects below.
        if (name.size() > kMaxNameBytes) {
            fail(pointer + "/name", parentPath,
                 "\"name\" is " + std::to_string(name.size()) + " bytes long, more than the " +
                     std::to_string(kMaxNameBytes) + " a name may have");
            return nullptr;
        }
        std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        // A misspelt key stops the build instead of being skipped silently. "comment" passes this
        // check and is not read afterwards.
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (const char* k : kKeys) {
                known = known || key == k;
            }
            if (!known) {
                // The key comes from the file and may hold '/' or '~', which have meanings of
                // their own in a JSON pointer.
                fail(pointer + "/" + JsonLocator::escapeToken(key), path,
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
            // The keys handled below change this clone. Whatever the entry leaves out keeps the
            // value the clone came with.
            obj = cloneDetached(tpl->prototype());
            fromTemplate = true;
            // An entry with no name, or with an empty one, goes by the template's name. The path
            // is rebuilt with it because error messages and the children's paths start from it.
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
        // A missing flag is left alone rather than set to a default, so on a clone the template's
        // value survives.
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
        // These children are added to whatever the object already holds. For a template entry they
        // neither replace nor merge with children of the same name.
        if (j.contains("children")) {
            const json& list = j["children"];
            if (!list.is_array()) {
                fail(pointer + "/children", path, "\"children\" expects a list");
                return nullptr;
            }
            for (std::size_t i = 0; i < list.size(); ++i) {
                auto child =
                    object(list[i], pointer + "/children/" + std::to_string(i), path, depth + 1);
                // Returning here destroys the partly built tree, while pending_ may still point
                // into it. fields() must therefore not run once object() has failed, and both
                // callers return first.
                if (!child) {
                    return nullptr;
                }
                obj->addChild(std::move(child));
            }
        }
        return obj;
    }

    // Applies the position, rotation and scale that the entry gives, all local to the parent. A
    // missing key leaves that part as it is, which on a clone is the template's value.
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
            // Rotation has a branch of its own because the variable handed to the codec must be of
            // the codec's type: a quat here, a vec3 for the other two.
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

    // Finds or adds the component an entry is about, applies "enabled" and queues the entry. Its
    // remaining keys are checked only in fields(), so an unknown field is reported after the whole
    // tree has been built.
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
        // On a cloned object, an entry addresses the first component of its type, so it overrides
        // the template's settings instead of adding a second one. Two entries of one type
        // therefore land on the same component, and the later one wins for a field both set. On a
        // plain object each entry adds a component.
        if (fromTemplate) {
            for (const auto& existing : obj.components()) {
                // Descriptors are compared by address, so a component of a derived type does not
                // match.
                if (&existing->typeDesc() == type) {
                    c = existing.get();
                    break;
                }
            }
        }
        if (c == nullptr) {
            // Asked only when a component must be added; one that came with the clone can be
            // overridden even if its type is not creatable.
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

    // The second pass. Entries are taken in the order they were queued, a parent's before its
    // children's. Within an entry, json keeps its keys sorted, so fields are set in key order and
    // not in the order the file writes them.
    bool fields() {
        for (const PendingComponent& p : pending_) {
            const TypeDesc& type = p.component->typeDesc();
            for (const auto& [key, value] : p.entry->items()) {
                if (key == "type" || key == "enabled" || key == "comment") {
                    continue;
                }
                std::string at = p.pointer + "/" + JsonLocator::escapeToken(key);
                const FieldDesc* field = type.findField(key);
                if (field == nullptr) {
                    std::string why =
                        type.findStatic(key) ? " (it is a static value; scenes cannot set it)" : "";
                    return fail(at, p.objectPath,
                                type.name() + " has no field \"" +
                                    Log::printable(key, Log::kMaxQuotedBytes) + "\"" + why);
                }
                std::string err;
                // Passing *this lets a codec call findObject() or findTemplate() for values that
                // refer to something else.
                if (!field->codec->fromJson(field->address(p.component), value, *this, err)) {
                    return fail(at, p.objectPath, type.name() + "." + key + " " + err);
                }
            }
        }
        return true;
    }

    // Resolves a reference by path, or returns null with `error` filled. In a template, an empty
    // path or "." is the root itself and other paths start below it. In a scene, "Hud/Score/Text"
    // picks the roots named "Hud" and looks for "Score/Text" under them.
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
        // Filled at the first look-up and not refreshed later, so roots_ must be complete before
        // any field is decoded.
        if (rootIndex_.empty()) {
            // Scenes hold thousands of roots; look-ups by name must not walk them all.
            for (SceneObject* root : roots_) {
                rootIndex_[root->name()].push_back(root);
            }
        }
        auto it = rootIndex_.find(std::string(first));
        if (it != rootIndex_.end()) {
            // Several roots may share a name. They are tried in file order, and the first that
            // holds the rest of the path wins; with nothing after the name, the first root itself
            // is the answer.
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

    // Set by the callers between object() and fields(). These are plain pointers; the callers'
    // unique_ptrs own the objects. A non-null templateRoot_ switches findObject() to the template
    // rules.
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

// Replaces `roots` only on success; on failure the caller's vector is untouched and the objects
// built so far are destroyed.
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
            build.fail("/" + JsonLocator::escapeToken(key), "",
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
        // The pointer stays good when `built` grows, because only the unique_ptr moves and not the
        // object.
        build.roots_.push_back(obj.get());
        built.push_back(std::move(obj));
    }
    // Runs after the last root is built, so the first object can refer to the last.
    if (!build.fields()) {
        error = build.error_;
        return false;
    }
    roots = std::move(built);
    return true;
}

// The whole document is one object entry, hence the empty pointer and path. It goes through the
// same object() as scene entries, so a template's root may itself be based on another template.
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
    // Must be set before fields(), or references would be looked up among scene roots, of which a
    // template has none.
    build.templateRoot_ = obj.get();
    if (!build.fields()) {
        error = build.error_;
        return false;
    }
    root = std::move(obj);
    return true;
}

}  // namespace platform
