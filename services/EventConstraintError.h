#pragma once

#include <stdexcept>

namespace game {

/// Why a CustomEvent could not be built: its name breaks the analytics service's naming rules,
/// or its event-log line could not be written. The details are in the debug log already.
class EventConstraintError : public std::runtime_error {
public:
    static constexpr const char* kMessage =
        "Please Check the Debug Log for details, your Event Name doesnt meet FIREBASE event name "
        "constraints";

    EventConstraintError() : std::runtime_error(kMessage) {}
};

}  // namespace game
