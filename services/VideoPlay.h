#pragma once

#include "platform/core/Component.h"

namespace game {

/// Carried by some scenes; it does nothing. Registered so that those scenes load.
class VideoPlay : public platform::Component {};

}  // namespace game
