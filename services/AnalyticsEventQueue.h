#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include "platform/core/TypeRegistry.h"
#include "services/IAnalyticsEvent.h"

namespace game {

/// First-in-first-out events without a bound: the analytics manager's backlog. As a field it
/// shows the number of waiting events; files and scripts can only leave it empty, since events
/// are built at run time.
class AnalyticsEventQueue {
public:
    using Event = std::shared_ptr<IAnalyticsEvent>;

    void push(Event event) { events_.push_back(std::move(event)); }
    /// Takes the oldest event; the queue must not be empty.
    Event pop();
    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    void clear() { events_.clear(); }
    auto begin() const { return events_.begin(); }
    auto end() const { return events_.end(); }

    static const platform::ValueCodec& codec();

private:
    std::deque<Event> events_;
};

}  // namespace game
