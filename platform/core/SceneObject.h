#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Object.h"
#include "platform/core/Tag.h"

namespace platform {

class Component;
class TypeDesc;
class World;

/// A thing in a scene: a name, a tag, an own active flag, a node and components. It owns its
/// children. While it is not part of a world (a template, a scene still being prepared) it is
/// "detached": its components exist but none of their lifecycle calls run.
class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    Tag tag() const { return tag_; }
    void setTag(Tag tag) { tag_ = tag; }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    /// Active itself and under active parents.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Activating wakes and enables components; deactivating disables them and ends their
    /// coroutines and delayed calls.
    void setActive(bool active);

    Node& node() { return node_; }
    const Node& node() const { return node_; }
    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children_.size(); }
    SceneObject& child(std::size_t index) const { return *children_[index]; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    /// A descendant by a path of names ("Main/Player"), inactive ones included.
    SceneObject* find(std::string_view path) const;
    /// The path of names from the root ("Canvas/Pause/Resume").
    std::string path() const;
    SceneObject& root();

    /// Adds a child at the end. A live world wakes it when it is active.
    SceneObject& addChild(std::unique_ptr<SceneObject> child);
    /// Hands a child over to the caller; only the engine moves live objects around.
    std::unique_ptr<SceneObject> detachChild(SceneObject& child);

    template <class T, class... Args>
    T& addComponent(Args&&... args);
    /// Adds a component of a registered type by its description (the scene loader's way).
    Component& addComponent(const TypeDesc& type);

    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    Component* getComponent(const TypeDesc& type) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// The world this object lives in, or nullptr while detached.
    World* world() const { return world_; }
    bool keepAcrossScenes() const { return keepAcrossScenes_; }
    /// For loaders, before the object is live; at run time use World::keepAcrossScenes.
    void setKeepAcrossScenes(bool keep) { keepAcrossScenes_ = keep; }
    /// Left out of the scene listing; used for service objects that are created on demand.
    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    /// A destroy has been requested; the object goes at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

private:
    friend class World;
    friend class Node;
    friend class Component;

    void attachComponent(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy(bool parentActive, std::vector<SceneObject*>* flipped);

    std::string name_;
    Tag tag_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keepAcrossScenes_ = false;
    bool hidden_ = false;
    bool destroyRequested_ = false;
    bool retired_ = false;  // a destroyed root waiting for the world to drop it
    Node node_;
    SceneObject* parent_ = nullptr;
    World* world_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform

#include "platform/core/Component.h"

namespace platform {

template <class T, class... Args>
T& SceneObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from platform::Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    component->bindType(TypeRegistry::instance().of<T>());
    attachComponent(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested()) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) {
        return nullptr;
    }
    if (T* t = getComponent<T>()) {
        return t;
    }
    for (const auto& child : children_) {
        if (T* t = child->getComponentInChildren<T>(includeInactive)) {
            return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) {
        return out;
    }
    for (T* t : getComponents<T>()) {
        out.push_back(t);
    }
    for (const auto& child : children_) {
        for (T* t : child->getComponentsInChildren<T>(includeInactive)) {
            out.push_back(t);
        }
    }
    return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (T* t = o->getComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

}  // namespace platform
