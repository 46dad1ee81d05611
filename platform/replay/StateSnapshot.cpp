/*
 * Reduces the game's state to hashes on three levels: parts, entities made of parts, and one hash
 * over all entities. take() builds the globals first and then walks the object tree; the names are
 * looked up later, from the part's index, so the order in which parts are added is also what
 * entityName() and partName() rely on. Two snapshots agree only if they meet the same entities in
 * the same order.
 */
#include "platform/replay/StateSnapshot.h"

#include <algorithm>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/replay/StableHash.h"
#include "platform/store/Prefs.h"

namespace platform {
namespace {

// Component parts begin at this index, so a new fixed part needs its name in the table and its
// push in take() at the same position.
constexpr std::size_t kObjectParts = 4;  // state, position, rotation, scale; then components
const char* const kObjectPartNames[kObjectParts] = {"name, tag, active state or components",
                                                    "position", "rotation", "scale"};

// Field names are hashed along with the values, and text() puts the length before each, so a value
// cannot slide from one field into the next unnoticed.
std::uint64_t fieldsHash(Component& c) {
    StableHash h;
    h.text(c.typeDesc().name()).u64(c.enabled() ? 1 : 0);
    for (const FieldDesc* f : c.typeDesc().allFields()) {
        h.text(f->name).text(f->codec->toText(f->address(&c)));
    }
    return h.digest();
}

}  // namespace

StateSnapshot StateSnapshot::take(Engine& engine) {
    StateSnapshot s;
    // The globals first: they change every frame (time), so they are one small record.
    {
        Entity g;
        // Each push into parts is paired with one into globalNames_, because partName() uses the
        // same index for both.
        g.parts.push_back(StableHash()
                              .text(engine.scenes().currentName())
                              .i64(engine.scenes().currentBuildIndex())
                              .digest());
        s.globalNames_.push_back("the scene");
        g.parts.push_back(
            StableHash().f64(engine.time().timeAsDouble()).f32(engine.time().timeScale()).digest());
        s.globalNames_.push_back("the game time");
        // All prefs share one part, so a difference here doesn't tell which key changed.
        StableHash prefs;
        for (const auto& [key, value] : engine.prefs().all()) {
            prefs.text(key).i64(value);
        }
        g.parts.push_back(prefs.digest());
        s.globalNames_.push_back("a prefs value");
        std::vector<std::pair<std::string, const FieldDesc*>> statics;
        for (const TypeDesc* t : TypeRegistry::instance().types()) {
            for (const FieldDesc& f : t->ownStatics()) {
                statics.emplace_back(t->name() + "." + f.name, &f);
            }
        }
        // Sorting by name fixes each static's part index, whatever the registration order.
        std::sort(statics.begin(), statics.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [name, f] : statics) {
            g.parts.push_back(
                StableHash().text(name).text(f->codec->toText(f->address(nullptr))).digest());
            s.globalNames_.push_back("the static " + name);
        }
        s.entities_.push_back(std::move(g));
    }
    // A std::function, because the lambda has to call itself for the children. A parent is stored
    // before its children.
    std::function<void(SceneObject&)> visit = [&](SceneObject& o) {
        Entity e;
        e.handle = o.handle();
        e.object = &o;
        StableHash state;
        state.text(o.path())
            .text(o.tag().name())
            .u64((o.activeSelf() ? 1 : 0) | (o.activeInHierarchy() ? 2 : 0) | (o.hidden() ? 4 : 0) |
                 (o.keepAcrossScenes() ? 8 : 0) | (o.destroyRequested() ? 16 : 0))
            .u64(o.components().size());
        // Types and enabled flags go into the state part as well as into the component's own part,
        // so adding, removing or toggling a component shows in part 0.
        for (const auto& c : o.components()) {
            state.text(c->typeDesc().name()).u64(c->enabled() ? 1 : 0);
        }
        e.parts.push_back(state.digest());
        const Node& n = o.node();
        e.parts.push_back(StableHash()
                              .f32(n.localPosition().x)
                              .f32(n.localPosition().y)
                              .f32(n.localPosition().z)
                              .digest());
        e.parts.push_back(StableHash()
                              .f32(n.localRotation().x)
                              .f32(n.localRotation().y)
                              .f32(n.localRotation().z)
                              .f32(n.localRotation().w)
                              .digest());
        e.parts.push_back(StableHash()
                              .f32(n.localScale().x)
                              .f32(n.localScale().y)
                              .f32(n.localScale().z)
                              .digest());
        for (const auto& c : o.components()) {
            e.parts.push_back(fieldsHash(*c));
        }
        s.entities_.push_back(std::move(e));
        for (const auto& child : o.children()) {
            visit(*child);
        }
    };
    for (SceneObject* root : engine.world().roots()) {
        visit(*root);
    }
    StableHash all;
    // Runs after the walk, when every entity has its parts. The order of entities counts, so
    // swapping two unequal siblings changes the total.
    for (Entity& e : s.entities_) {
        StableHash h;
        for (std::uint64_t p : e.parts) {
            h.u64(p);
        }
        e.hash = h.digest();
        all.u64(e.hash);
    }
    s.stateHash_ = all.digest();
    return s;
}

// A null object marks the globals. For the others the path is read from the live object, so ask
// before the world changes.
std::string StateSnapshot::entityName(const Entity& e) const {
    if (e.object == nullptr) {
        return "(the globals)";
    }
    return e.object->path();
}

std::string StateSnapshot::partName(const Entity& e, std::size_t part) const {
    if (e.object == nullptr) {
        return part < globalNames_.size() ? globalNames_[part] : "a global value";
    }
    if (part < kObjectParts) {
        return kObjectPartNames[part];
    }
    // Part 5 is component 1, as 5 - 4 = 1. The index can lie past the end if the other snapshot's
    // object had more components, hence the general name below.
    std::size_t c = part - kObjectParts;
    if (c < e.object->components().size()) {
        return e.object->components()[c]->typeDesc().name();
    }
    return "a component";
}

}  // namespace platform
