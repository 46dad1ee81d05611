#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace platform {

/// A process-wide notification: listeners subscribe while they want it (typically between
/// onEnable and onDisable) and every raise calls them in subscription order, on the thread that
/// raises it (the main thread for everything the game sees). A listener may unsubscribe itself,
/// or others, from inside a call.
template <class... Args>
class Signal {
public:
    using Token = std::uint64_t;

    Token subscribe(std::function<void(Args...)> listener) {
        Token t = ++next_;
        listeners_.push_back({t, std::move(listener)});
        return t;
    }
    void unsubscribe(Token token) {
        for (auto& l : listeners_) {
            if (l.token == token) {
                l.token = 0;
                l.fn = nullptr;
            }
        }
        if (raising_ == 0) {
            compact();
        }
    }
    void raise(Args... args) {
        ++raising_;
        // Listeners added during a raise hear the next one.
        const std::size_t n = listeners_.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (listeners_[i].token != 0) {
                auto fn = listeners_[i].fn;  // the listener may unsubscribe itself
                fn(args...);
            }
        }
        if (--raising_ == 0) {
            compact();
        }
    }
    std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& l : listeners_) {
            n += l.token != 0;
        }
        return n;
    }
    void clear() {
        for (auto& l : listeners_) {
            l.token = 0;
            l.fn = nullptr;
        }
        if (raising_ == 0) {
            compact();
        }
    }

private:
    struct Listener {
        Token token;
        std::function<void(Args...)> fn;
    };
    void compact() {
        std::erase_if(listeners_, [](const Listener& l) { return l.token == 0; });
    }

    std::vector<Listener> listeners_;
    Token next_ = 0;
    int raising_ = 0;
};

}  // namespace platform
