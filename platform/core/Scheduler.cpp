/*
 * Runs the coroutines and delayed calls of components in step with game time. A coroutine runs
 * until it waits; the wait is armed on its entry, and a later runDue or runEndOfFrame pass resumes
 * it. Entries that end are marked dead and erased by compact outside a pass, because a running
 * pass holds raw pointers to them. Owners are looked up by handle before they are used in a pass,
 * since a component can be gone while its entry remains.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace platform {

// A finished inner task hands control straight to the coroutine awaiting it, within the same step.
// With nobody waiting, the no-op handle returns control to resume().
std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
    if (auto next = h.promise().continuation) {
        return next;
    }
    return std::noop_coroutine();
}

namespace detail {

void suspendOn(Task::Handle innermost, WaitRequest request) {
    CoroutineEntry* entry = innermost.promise().entry;
    // The next resume must enter the innermost task, not the root; the outer ones continue as the
    // inner ones finish.
    entry->current = innermost;
    entry->scheduler->arm(*entry, std::move(request));
}

}  // namespace detail

Scheduler::Scheduler(const Time& time) : time_(time) {}

Scheduler::~Scheduler() {
    // Finished entries have an empty root, so only frames that are still suspended are destroyed
    // here.
    for (auto& e : coroutines_) {
        if (e->root) {
            e->root.destroy();
        }
    }
}

// Takes over the task's frame and runs its first step before returning. The entry is listed and
// counted before that step, so the step can already stop its own coroutine and finish() has a
// count to take back.
void Scheduler::start(Component& owner, Task task) {
    if (!task.valid()) {
        return;
    }
    auto entry = std::make_unique<CoroutineEntry>();
    entry->scheduler = this;
    entry->owner = &owner;
    entry->ownerHandle = owner.handle();
    entry->root = task.release();
    entry->root.promise().entry = entry.get();
    entry->current = entry->root;
    CoroutineEntry& e = *entry;
    coroutines_.push_back(std::move(entry));
    ++owner.timedSteps_;
    resume(e);
}

void Scheduler::arm(CoroutineEntry& entry, WaitRequest request) {
    entry.waiting = true;
    entry.sequence = ++sequence_;
    entry.armedFrame = time_.frameCount();
    entry.armedPass = pass_;
    // Waits without a duration are due at the time they are armed, which gives them a place in the
    // order of runDue. A wait of 0.5 s armed at 2.0 is due at 2.5.
    entry.due = request.kind == WaitKind::Seconds ? time_.timeAsDouble() + request.seconds
                                                  : time_.timeAsDouble();
    entry.wait = std::move(request);
}

void Scheduler::resume(CoroutineEntry& entry) {
    // The step must arm a new wait to set this again; the check after the step relies on it.
    entry.waiting = false;
    entry.running = true;
    entry.current.resume();
    entry.running = false;
    if (entry.dead) {
        // Stopped from inside its own step (its object was deactivated or destroyed).
        finish(entry);
        return;
    }
    // A coroutine that suspended without arming a wait would never be woken, so it is finished
    // like one that ran to its end.
    if (entry.root.done() || !entry.waiting) {
        if (entry.root.done() && entry.root.promise().error) {
            try {
                std::rethrow_exception(entry.root.promise().error);
            } catch (const std::exception& ex) {
                World::reportFault(*entry.owner, "coroutine", ex.what());
            } catch (...) {
                World::reportFault(*entry.owner, "coroutine", "unknown exception");
            }
        }
        finish(entry);
    }
}

void Scheduler::finish(CoroutineEntry& entry) {
    if (entry.root) {
        entry.root.destroy();
        entry.root = {};
    }
    // An entry stopped during its own step is dead with no owner, and its count was already taken
    // back in stopCoroutines. The check keeps it from being subtracted twice.
    if (!entry.dead || entry.owner != nullptr) {
        if (auto* owner = static_cast<Component*>(HandleTable::instance().resolve(entry.ownerHandle))) {
            --owner->timedSteps_;
        }
    }
    entry.owner = nullptr;
    entry.dead = true;
    needsCompact_ = true;
}

// A negative delay counts as 0, and even then the call waits for a runDue pass. A repeat rate of 0
// or less means a single call.
void Scheduler::invoke(Component& owner, std::string operation, double delay, double repeatRate) {
    auto entry = std::make_unique<InvokeEntry>();
    entry->owner = &owner;
    entry->ownerHandle = owner.handle();
    entry->operation = std::move(operation);
    entry->due = time_.timeAsDouble() + std::max(0.0, delay);
    entry->repeat = repeatRate;
    entry->sequence = ++sequence_;
    entry->armedPass = pass_;
    invokes_.push_back(std::move(entry));
    ++owner.timedSteps_;
}

void Scheduler::cancelInvoke(Component& owner, std::string_view operation) {
    for (auto& e : invokes_) {
        if (!e->dead && e->ownerHandle == owner.handle() &&
            (operation.empty() || e->operation == operation)) {
            e->dead = true;
            --owner.timedSteps_;
            needsCompact_ = true;
        }
    }
    if (!inPass_) {
        compact();
    }
}

bool Scheduler::isInvoking(const Component& owner, std::string_view operation) const {
    for (const auto& e : invokes_) {
        if (!e->dead && e->ownerHandle == owner.handle() &&
            (operation.empty() || e->operation == operation)) {
            return true;
        }
    }
    return false;
}

void Scheduler::stopCoroutines(Component& owner) {
    for (auto& e : coroutines_) {
        if (e->dead || e->ownerHandle != owner.handle()) {
            continue;
        }
        // A frame cannot be destroyed while its code is executing, so a running entry is only
        // marked here. The owner is cleared to show that the count has been settled.
        if (e->running) {
            e->dead = true;  // finished by resume() once its step returns
            --owner.timedSteps_;
            e->owner = nullptr;
        } else {
            finish(*e);
        }
    }
    if (!inPass_) {
        compact();
    }
}

void Scheduler::stopAll(Component& owner) {
    stopCoroutines(owner);
    cancelInvoke(owner);
}

// An inactive object counts as not alive, so a pass ends its waits instead of pausing them.
bool Scheduler::ownerAlive(Handle owner) const {
    auto* c = static_cast<Component*>(HandleTable::instance().resolve(owner));
    return c != nullptr && !c->destroyed_ && c->object().activeInHierarchy();
}

void Scheduler::callInvoke(InvokeEntry& entry) {
    auto* owner = static_cast<Component*>(HandleTable::instance().resolve(entry.ownerHandle));
    if (owner == nullptr) {
        return;
    }
    // The name is looked up when the call is due, so a wrong one shows up only now, as a logged
    // error.
    const OperationDesc* op = owner->typeDesc().findOperation(entry.operation);
    if (op == nullptr) {
        Log::error("SCRIPT: delayed call to " + owner->typeDesc().name() + "." + entry.operation +
                   " on \"" + owner->object().path() + "\": no such operation");
        return;
    }
    World::guarded(*owner, entry.operation.c_str(), [&] { op->call(*owner, Arg{}); });
}

void Scheduler::runDue() {
    if (!time_.running()) {
        return;  // time scale 0: every wait stands still
    }
    const std::uint64_t thisPass = ++pass_;
    // The small margin accepts a due time that rounding left just above the clock: at 2.4999999995
    // a wait due at 2.5 is ready.
    const double now = time_.timeAsDouble() + 1e-9;
    const std::uint64_t frame = time_.frameCount();

    struct Due {
        double due;
        std::uint64_t sequence;
        CoroutineEntry* coroutine;
        InvokeEntry* invoke;
    };
    // The list is fixed before anything runs, so a wait or call armed during this pass is left for
    // a later one.
    std::vector<Due> due;
    for (auto& e : coroutines_) {
        if (e->dead || !e->waiting || e->armedPass >= thisPass) {
            continue;
        }
        bool ready = false;
        switch (e->wait.kind) {
            case WaitKind::Seconds:
                ready = e->due <= now;
                break;
            case WaitKind::NextFrame:
                ready = e->armedFrame < frame;
                break;
            // Left to runEndOfFrame.
            case WaitKind::EndOfFrame:
                break;
            case WaitKind::Until:
                ready = true;  // the predicate is asked in order, below
                break;
        }
        if (ready) {
            due.push_back({e->due, e->sequence, e.get(), nullptr});
        }
    }
    for (auto& e : invokes_) {
        if (!e->dead && e->armedPass < thisPass && e->due <= now) {
            due.push_back({e->due, e->sequence, nullptr, e.get()});
        }
    }
    if (due.empty()) {
        return;
    }
    // Earlier due times go first, and equal ones in the order they were armed, so the order does
    // not depend on the container.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    inPass_ = true;
    for (const Due& d : due) {
        if (CoroutineEntry* e = d.coroutine) {
            // An earlier step in this pass may have stopped this entry.
            if (e->dead || !e->waiting) {
                continue;
            }
            if (!ownerAlive(e->ownerHandle)) {
                finish(*e);
                continue;
            }
            if (e->wait.kind == WaitKind::Until) {
                bool ok = false;
                try {
                    // A missing predicate counts as true. One that throws counts as false, so the
                    // coroutine keeps waiting and is asked again in the next pass.
                    ok = !e->wait.predicate || e->wait.predicate();
                } catch (...) {
                    ok = false;
                }
                if (!ok) {
                    continue;
                }
            }
            resume(*e);
        } else if (InvokeEntry* inv = d.invoke) {
            if (inv->dead) {
                continue;
            }
            if (!ownerAlive(inv->ownerHandle)) {
                inv->dead = true;
                needsCompact_ = true;
                continue;
            }
            // The entry is settled before the call, so the operation can cancel its own repetition
            // or schedule itself anew. The next time builds on the due time, not the clock, so
            // repeats do not drift. Late ones catch up one per pass: due at 1.0 with a rate of
            // 0.25, a pass at 1.6 calls once and sets 1.25.
            if (inv->repeat > 0) {
                inv->due += inv->repeat;
                inv->sequence = ++sequence_;
                inv->armedPass = thisPass;
            } else {
                inv->dead = true;
                needsCompact_ = true;
                if (auto* owner = static_cast<Component*>(
                        HandleTable::instance().resolve(inv->ownerHandle))) {
                    --owner->timedSteps_;
                }
            }
            callInvoke(*inv);
        }
    }
    inPass_ = false;
    compact();
}

// Resumes only EndOfFrame waits, in the order they were armed. As in runDue the list is fixed
// first, so a coroutine that waits for the end of the frame again runs once per pass.
void Scheduler::runEndOfFrame() {
    if (!time_.running()) {
        return;
    }
    const std::uint64_t thisPass = ++pass_;
    std::vector<CoroutineEntry*> due;
    for (auto& e : coroutines_) {
        if (!e->dead && e->waiting && e->wait.kind == WaitKind::EndOfFrame &&
            e->armedPass < thisPass) {
            due.push_back(e.get());
        }
    }
    std::sort(due.begin(), due.end(), [](const CoroutineEntry* a, const CoroutineEntry* b) {
        return a->sequence < b->sequence;
    });
    inPass_ = true;
    for (CoroutineEntry* e : due) {
        if (e->dead || !e->waiting) {
            continue;
        }
        if (!ownerAlive(e->ownerHandle)) {
            finish(*e);
            continue;
        }
        resume(*e);
    }
    inPass_ = false;
    compact();
}

void Scheduler::compact() {
    if (!needsCompact_) {
        return;
    }
    needsCompact_ = false;
    // A running entry must stay because resume() still uses it after the step returns, and a frame
    // must be destroyed before its entry goes.
    std::erase_if(coroutines_, [](const auto& e) { return e->dead && !e->running && !e->root; });
    std::erase_if(invokes_, [](const auto& e) { return e->dead; });
}

std::size_t Scheduler::coroutineCount() const {
    return static_cast<std::size_t>(std::count_if(
        coroutines_.begin(), coroutines_.end(), [](const auto& e) { return !e->dead; }));
}

std::size_t Scheduler::invokeCount() const {
    return static_cast<std::size_t>(
        std::count_if(invokes_.begin(), invokes_.end(), [](const auto& e) { return !e->dead; }));
}

}  // namespace platform
