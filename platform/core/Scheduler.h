#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/core/Task.h"

namespace platform {

class Component;
class Time;

/// The scheduler record of one running coroutine.
struct CoroutineEntry {
    Scheduler* scheduler = nullptr;
    Component* owner = nullptr;
    Handle ownerHandle;
    Task::Handle root;
    std::coroutine_handle<> current;  // the innermost suspended frame
    WaitRequest wait;
    double due = 0;              // scaled time at which a Seconds wait ends; the arm time otherwise
    std::uint64_t sequence = 0;  // arm order, to break ties
    std::uint64_t armedFrame = 0;
    std::uint64_t armedPass = 0;
    bool waiting = false;
    bool running = false;
    bool dead = false;
};

/// Runs the coroutines and the named delayed calls of components. Every wait counts scaled game
/// time and stands still while the time scale is 0. Everything here belongs to a component and
/// ends when that component's object is deactivated or destroyed, or its scene replaced.
class Scheduler {
public:
    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Runs `task` on behalf of `owner` up to its first wait.
    void start(Component& owner, Task task);
    /// Calls the registered operation `operation` (no argument) of `owner` after `delay` scaled
    /// seconds, then every `repeatRate` seconds when that is positive.
    void invoke(Component& owner, std::string operation, double delay, double repeatRate = -1);
    /// Cancels the pending calls of `operation`, or all of them for an empty name.
    void cancelInvoke(Component& owner, std::string_view operation = {});
    bool isInvoking(const Component& owner, std::string_view operation = {}) const;
    void stopCoroutines(Component& owner);
    /// Ends every coroutine and delayed call of `owner`.
    void stopAll(Component& owner);

    /// Frame step 4: resumes coroutines and makes delayed calls whose wait is over, in due order.
    void runDue();
    /// Frame step 5: resumes coroutines waiting for the end of the frame.
    void runEndOfFrame();

    std::size_t coroutineCount() const;
    std::size_t invokeCount() const;

    // Used by the awaiters.
    void arm(CoroutineEntry& entry, WaitRequest request);

private:
    struct InvokeEntry {
        Component* owner = nullptr;
        Handle ownerHandle;
        std::string operation;
        double due = 0;
        double repeat = -1;
        std::uint64_t sequence = 0;
        std::uint64_t armedPass = 0;
        bool dead = false;
    };

    void resume(CoroutineEntry& entry);
    void finish(CoroutineEntry& entry);
    void callInvoke(InvokeEntry& entry);
    bool ownerAlive(Handle owner) const;
    void compact();

    const Time& time_;
    std::vector<std::unique_ptr<CoroutineEntry>> coroutines_;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
    std::uint64_t sequence_ = 0;
    std::uint64_t pass_ = 1;  // counts runDue/runEndOfFrame passes
    bool inPass_ = false;
    bool needsCompact_ = false;
};

}  // namespace platform
