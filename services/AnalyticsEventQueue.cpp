/*
 * Lets the type system handle the backlog as a field value while the events themselves stay out of
 * files and text. Reading accepts only spellings of an empty queue and clears the target, writing
 * gives the count, and copying clears the destination.
 */
#include "services/AnalyticsEventQueue.h"

#include <cassert>
#include <nlohmann/json.hpp>
#include <string>

namespace game {
namespace {

class AnalyticsEventQueueCodec final : public platform::ValueCodec {
public:
    std::string describe() const override {
        return "an event queue (only an empty list, [], can be given)";
    }
    bool fromJson(void* v, const nlohmann::json& j, platform::ValueContext&,
                  std::string& e) const override {
        if (j.is_null() || (j.is_array() && j.empty())) {
            static_cast<AnalyticsEventQueue*>(v)->clear();
            return true;
        }
        e = "expects " + describe() + ", got " + j.dump();
        return false;
    }
    std::string toText(const void* v) const override {
        return std::to_string(static_cast<const AnalyticsEventQueue*>(v)->size());
    }
    bool fromText(void* v, std::string_view t, platform::ValueContext&,
                  std::string& e) const override {
        // "0" is what toText gives for an empty queue, so that text reads back. A queue of three
        // events writes "3", which is refused here and leaves the target unchanged.
        if (t.empty() || t == "[]" || t == "0") {
            static_cast<AnalyticsEventQueue*>(v)->clear();
            return true;
        }
        e = "expects " + describe() + ", got \"" + std::string(t) + "\"";
        return false;
    }
    void copy(void* d, const void*, const platform::Remap*) const override {
        // A copy starts empty: the waiting events belong to the manager they were given to, and
        // a copy holding them too would deliver them twice.
        static_cast<AnalyticsEventQueue*>(d)->clear();
    }
};

}  // namespace

AnalyticsEventQueue::Event AnalyticsEventQueue::pop() {
    assert(!events_.empty());
    // Moved out before pop_front destroys the slot, so the queue's share of the event passes to
    // the caller.
    Event event = std::move(events_.front());
    events_.pop_front();
    return event;
}

const platform::ValueCodec& AnalyticsEventQueue::codec() {
    static AnalyticsEventQueueCodec c;
    return c;
}

}  // namespace game
