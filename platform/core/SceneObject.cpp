/*
 * Keeps the scene tree consistent: who owns whom, which objects count as active and which
 * components they carry. Each object caches whether it and its parents are all active, and a
 * change is pushed down the subtree from where it was made. An object that belongs to a world then
 * reports the change to it, while a detached one only updates its own state.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/World.h"

namespace platform {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), node_(*this) {}

SceneObject::~SceneObject() {
    // Components before children, so a component's destructor still sees its object whole.
    components_.clear();
    children_.clear();
}

// Under an inactive parent only the object's own flag changes: nothing flips, so the world is not
// told. The flag takes effect when the parent is activated and refreshes its children.
void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    std::vector<SceneObject*> flipped;
    refreshActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, &flipped);
    if (world_ != nullptr && !flipped.empty()) {
        // Flipped objects all end with the same value as this one, so one flag describes the whole
        // list, parents ahead of their children.
        world_->activeChanged(flipped, activeInHierarchy_);
    }
}

void SceneObject::refreshActiveInHierarchy(bool parentActive, std::vector<SceneObject*>* flipped) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        return;  // children depend only on this value, which did not change
    }
    activeInHierarchy_ = now;
    if (flipped != nullptr) {
        flipped->push_back(this);
    }
    for (const auto& child : children_) {
        child->refreshActiveInHierarchy(now, flipped);
    }
}

// The path starts below this object, so its own name is not part of it. Empty parts are skipped
// ("Main//Player" equals "Main/Player"), and a path with no names gives nullptr. The first child
// with a matching name is taken without going back: a second "Main" is not tried when the first
// has no "Player".
SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) {
            continue;
        }
        const SceneObject* next = nullptr;
        for (const auto& child : at->children_) {
            if (child->name_ == part) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        at = next;
    }
    return at == this ? nullptr : const_cast<SceneObject*>(at);
}

std::string SceneObject::path() const {
    std::string p = name_;
    for (const SceneObject* o = parent_; o != nullptr; o = o->parent_) {
        p = o->name_ + "/" + p;
    }
    return p;
}

SceneObject& SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_ != nullptr) {
        o = o->parent_;
    }
    return *o;
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> child) {
    SceneObject& c = *child;
    c.parent_ = this;
    children_.push_back(std::move(child));
    std::vector<SceneObject*> flipped;
    c.refreshActiveInHierarchy(activeInHierarchy_, &flipped);
    // A child new to the world is attached as a whole subtree. One that already has a world is
    // only reported if its new parent changed its active state.
    if (world_ != nullptr) {
        if (c.world_ == nullptr) {
            world_->subtreeAttached(c);
        } else if (!flipped.empty()) {
            world_->activeChanged(flipped, c.activeInHierarchy_);
        }
    }
    return c;
}

// Only direct children are matched, by identity. The child keeps its world and active state until
// addChild works the latter out again.
std::unique_ptr<SceneObject> SceneObject::detachChild(SceneObject& child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->get() == &child) {
            std::unique_ptr<SceneObject> owned = std::move(*it);
            children_.erase(it);
            owned->parent_ = nullptr;
            return owned;
        }
    }
    return nullptr;
}

Component& SceneObject::addComponent(const TypeDesc& type) {
    std::unique_ptr<Component> c = type.create();
    Component& ref = *c;
    attachComponent(std::move(c));
    return ref;
}

void SceneObject::attachComponent(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.object_ = this;
    components_.push_back(std::move(component));
    if (world_ != nullptr) {
        world_->componentAttached(c);
    }
}

// Takes the first match in the order added; a component whose destruction is requested no longer
// counts, though it is still owned.
Component* SceneObject::getComponent(const TypeDesc& type) const {
    for (const auto& c : components_) {
        if (c->type_ != nullptr && c->type_->isA(type) && !c->destroyRequested_) {
            return c.get();
        }
    }
    return nullptr;
}

}  // namespace platform
