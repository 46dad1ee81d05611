#pragma once

#include "platform/core/Component.h"

namespace game {

/// An empty scene-component base, under SingletonPro.
class ROL : public platform::Component {};

}  // namespace game
