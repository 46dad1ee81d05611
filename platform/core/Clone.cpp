/*
 * Copies an object tree in two passes. The first builds the new objects and components, recording
 * which new handle stands for each old one; the second copies field values through that table. The
 * split matters because a field may refer to an object or component that comes later in the tree,
 * whose copy must exist before the reference can be turned to it.
 */
#include "platform/core/Clone.h"

#include <unordered_map>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace platform {
namespace {

// Index in the upper 32 bits, generation in the lower: index 3 with generation 5 gives
// 0x300000005.
struct HandleHash {
    std::size_t operator()(Handle h) const noexcept {
        return (std::size_t(h.index) << 32) ^ h.generation;
    }
};

// Most copied trees are a handful of objects: a flat list beats a hash map until it grows.
class MapRemap final : public Remap {
public:
    Handle map(Handle original) const override {
        if (!index_.empty()) {
            auto it = index_.find(original);
            return it == index_.end() ? original : it->second;
        }
        for (const auto& [from, to] : pairs_) {
            if (from == original) {
                return to;
            }
        }
        return original;
    }
    void add(Handle from, Handle to) {
        pairs_.emplace_back(from, to);
        // The 48th pair moves the whole list into the index, and later pairs are added one by one.
        // An empty index_ therefore tells map() that the flat list is still complete.
        if (pairs_.size() == kFlatLimit) {
            for (const auto& [f, t] : pairs_) {
                index_.emplace(f, t);
            }
        } else if (pairs_.size() > kFlatLimit) {
            index_.emplace(from, to);
        }
    }

private:
    static constexpr std::size_t kFlatLimit = 48;
    std::vector<std::pair<Handle, Handle>> pairs_;
    std::unordered_map<Handle, Handle, HandleHash> index_;
};

struct Pair {
    const Component* from;
    Component* to;
};

std::unique_ptr<SceneObject> copyStructure(const SceneObject& src, MapRemap& remap,
                                           std::vector<Pair>& pairs) {
    auto dst = std::make_unique<SceneObject>(src.name());
    dst->setTag(src.tag());
    dst->setHidden(src.hidden());
    dst->setActive(src.activeSelf());
    dst->node().setLocalPosition(src.node().localPosition());
    dst->node().setLocalRotation(src.node().localRotation());
    dst->node().setLocalScale(src.node().localScale());
    remap.add(src.handle(), dst->handle());
    remap.add(src.node().handle(), dst->node().handle());
    for (const auto& c : src.components()) {
        // A component skipped here or below gets no remap entry, so references to it in the copy
        // keep pointing at the original.
        if (c->destroyRequested()) {
            continue;
        }
        const TypeDesc& type = c->typeDesc();
        if (!type.creatable()) {
            Log::error("SCENE: cannot copy a " + type.name() + " on \"" + src.path() +
                       "\": the type has no default constructor");
            continue;
        }
        Component& copy = dst->addComponent(type);
        copy.setEnabled(c->enabled());
        remap.add(c->handle(), copy.handle());
        pairs.push_back({c.get(), &copy});
    }
    for (const auto& child : src.children()) {
        dst->addChild(copyStructure(*child, remap, pairs));
    }
    return dst;
}

}  // namespace

std::unique_ptr<SceneObject> cloneDetached(const SceneObject& original) {
    MapRemap remap;
    std::vector<Pair> pairs;
    std::unique_ptr<SceneObject> root = copyStructure(original, remap, pairs);
    // Must wait until copyStructure has returned for the whole tree, when the table is complete.
    for (const Pair& p : pairs) {
        for (const FieldDesc* f : p.from->typeDesc().allFields()) {
            f->codec->copy(f->address(p.to), f->address(const_cast<Component*>(p.from)), &remap);
        }
    }
    return root;
}

}  // namespace platform
