/*
 * Connects a component to its object's world: enabled changes are reported to the world, and
 * coroutines and delayed calls go to the world's scheduler. Starting timed work needs a world and
 * an active object, and logs when either is lacking; stopping or querying it quietly does nothing
 * without a world.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

namespace platform {
namespace {

// Only the object's active state is tested, not the component's enabled flag, so a disabled
// component on an active object can still start timed work.
Scheduler* schedulerFor(const Component& c, const char* what) {
    World* world = c.object().world();
    if (world == nullptr) {
        Log::error("SCRIPT: " + c.typeDesc().name() + " on \"" + c.object().path() + "\": " +
                   what + " needs an object in a running scene");
        return nullptr;
    }
    if (!c.object().activeInHierarchy()) {
        Log::warning("SCRIPT: " + c.typeDesc().name() + " on \"" + c.object().path() + "\": " +
                     what + " not started, the object is inactive");
        return nullptr;
    }
    return &world->scheduler();
}

}  // namespace

Component::~Component() = default;

Node& Component::node() const { return object_->node(); }

// The flag changes before the world is told, so whatever enabledChanged runs sees the new state.
// Setting the same value again returns early and sends no second notice.
void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    if (object_ != nullptr && object_->world_ != nullptr) {
        object_->world_->enabledChanged(*this);
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_ != nullptr && object_->activeInHierarchy();
}

void Component::startCoroutine(Task task) {
    if (Scheduler* s = schedulerFor(*this, "a coroutine")) {
        s->start(*this, std::move(task));
    }
}

void Component::stopAllCoroutines() {
    // With timedSteps_ at zero the scheduler is not asked at all; the other cancelling and
    // querying calls take the same shortcut.
    if (object_ != nullptr && object_->world() != nullptr && timedSteps_ > 0) {
        object_->world()->scheduler().stopCoroutines(*this);
    }
}

void Component::invoke(std::string operation, double delay) {
    if (Scheduler* s = schedulerFor(*this, "a delayed call")) {
        s->invoke(*this, std::move(operation), delay);
    }
}

void Component::invokeRepeating(std::string operation, double delay, double rate) {
    if (Scheduler* s = schedulerFor(*this, "a repeating call")) {
        s->invoke(*this, std::move(operation), delay, rate);
    }
}

void Component::cancelInvoke(std::string_view operation) {
    if (object_ != nullptr && object_->world() != nullptr && timedSteps_ > 0) {
        object_->world()->scheduler().cancelInvoke(*this, operation);
    }
}

bool Component::isInvoking(std::string_view operation) const {
    if (object_ == nullptr || object_->world() == nullptr || timedSteps_ == 0) {
        return false;
    }
    return object_->world()->scheduler().isInvoking(*this, operation);
}

// Covers coroutines and delayed calls together, where the two calls above each end one kind.
void Component::stopTimedSteps() {
    if (object_ != nullptr && object_->world() != nullptr && timedSteps_ > 0) {
        object_->world()->scheduler().stopAll(*this);
    }
}

Engine& Component::engine() const { return Engine::current(); }

}  // namespace platform
