#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Task.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

class Collider;
class Engine;
class Gui;
class Node;
class SceneObject;
struct Collision;
struct ControllerColliderHit;

/// Base of every behaviour. The engine calls, over an object's life: awake() once when the object
/// is first active in a world; onEnable() each time the component becomes enabled and active;
/// start() once before its first update(); update(), lateUpdate() every frame and fixedUpdate()
/// every physics step; onGui() in the immediate-mode pass; onDisable(); onDestroy().
/// An exception thrown from any of them is logged with the component's type and the frame goes on.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Node& node() const;
    const TypeDesc& typeDesc() const { return *type_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool destroyRequested() const { return destroyRequested_; }

    template <class T>
    T* getComponent() const;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onGui(Gui&) {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // Contacts (platform/physics), called after a physics step, never from inside it. The
    // other side is named by the object that owns its body (see Collision). Stay calls come
    // once per physics step; exits also come when either side is deactivated or destroyed.
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    /// A character capsule's move on this object ran into something.
    virtual void onControllerColliderHit(const ControllerColliderHit&) {}

    /// Runs `task` up to its first wait; it then belongs to this component.
    void startCoroutine(Task task);
    /// Ends every coroutine this component started.
    void stopAllCoroutines();
    /// Calls the registered operation `operation` after `delay` scaled seconds.
    void invoke(std::string operation, double delay);
    void invokeRepeating(std::string operation, double delay, double rate);
    /// Cancels the delayed calls of `operation`, or every one of them for an empty name.
    void cancelInvoke(std::string_view operation = {});
    bool isInvoking(std::string_view operation = {}) const;
    /// Ends every coroutine and every delayed call of this component.
    void stopTimedSteps();

    /// The engine this component runs in.
    Engine& engine() const;

private:
    friend class SceneObject;
    friend class World;
    friend class Scheduler;
    friend class TypeDesc;

    void bindType(const TypeDesc& type) {
        type_ = &type;
        callbacks_ = type.callbacks();
    }

    SceneObject* object_ = nullptr;
    const TypeDesc* type_ = nullptr;
    std::uint32_t callbacks_ = ~0u;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // onEnable ran and onDisable has not yet
    bool destroyRequested_ = false;
    bool destroyed_ = false;  // onDestroy ran
    int timedSteps_ = 0;      // coroutines and delayed calls the scheduler holds for us
    std::size_t worldIndex_ = SIZE_MAX;  // place in the world's update list
};

}  // namespace platform

#include "platform/core/SceneObject.h"

namespace platform {

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

}  // namespace platform
