#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace platform {

class Scheduler;
struct CoroutineEntry;

/// The return type of a coroutine that a component runs with `startCoroutine`. The body starts
/// at once and runs to its first wait; the scheduler resumes it when the wait is over. A Task may
/// also be awaited from another Task (`co_await fadeOut();`), which runs it inline.
class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        CoroutineEntry* entry = nullptr;          // the scheduler record of the outermost task
        std::coroutine_handle<> continuation;     // who awaited this task, if it was nested
        std::exception_ptr error;

        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Task() { destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    /// Awaiting a task runs it inline, as part of the awaiting coroutine.
    struct NestedAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().entry = parent.promise().entry;
            child.promise().continuation = parent;
            return child;
        }
        void await_resume() const {
            if (child && child.promise().error) {
                std::rethrow_exception(child.promise().error);
            }
        }
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter{handle_}; }

private:
    explicit Task(Handle h) : handle_(h) {}
    void destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }

    Handle handle_;
};

/// What a suspended coroutine waits for.
enum class WaitKind { Seconds, NextFrame, EndOfFrame, Until };

struct WaitRequest {
    WaitKind kind = WaitKind::NextFrame;
    double seconds = 0;
    std::function<bool()> predicate;
};

namespace detail {
void suspendOn(Task::Handle innermost, WaitRequest request);
}

/// `co_await` one of these inside a Task.
struct WaitAwaiter {
    WaitRequest request;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::suspendOn(h, std::move(request)); }
    void await_resume() const noexcept {}
};

/// Waits `s` seconds of scaled game time; stands still while the time scale is 0.
inline WaitAwaiter seconds(double s) { return {{WaitKind::Seconds, s, {}}}; }
/// Resumes in the scheduler step of the next frame in which game time runs.
inline WaitAwaiter nextFrame() { return {{WaitKind::NextFrame, 0, {}}}; }
/// Resumes at the end of this frame (after lateUpdate and the interface pass).
inline WaitAwaiter endOfFrame() { return {{WaitKind::EndOfFrame, 0, {}}}; }
/// Resumes in the first scheduler step that finds `predicate` true.
inline WaitAwaiter until(std::function<bool()> predicate) {
    return {{WaitKind::Until, 0, std::move(predicate)}};
}

}  // namespace platform
