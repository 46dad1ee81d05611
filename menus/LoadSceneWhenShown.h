#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Task.h"

namespace game {

/// Moves on a moment after its object is shown: a screen's "loading" panel that leads
/// somewhere. With `sceneName` it loads that scene; without, the scene `buildIndexStep` places
/// from the current one (-1: the one before). Hidden again before the delay is over, it stays.
///
///     {"type": "LoadSceneWhenShown", "buildIndexStep": -1, "delay": 0.8}
class LoadSceneWhenShown : public platform::Component {
public:
    std::string sceneName;
    int buildIndexStep = -1;
    /// Seconds of game time between showing and loading.
    float delay = 0.8f;

    static void describe(platform::TypeInfo<LoadSceneWhenShown>& t);

    void onEnable() override;

private:
    platform::Task loadLater();
};

}  // namespace game
