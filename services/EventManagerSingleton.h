#pragma once

#include "platform/core/Signal.h"
#include "services/PersistentSingleton.h"

namespace game {

/// Game-wide hook slots for screens that want to hear of the big moments of play. They are
/// offered to future screens: nothing in the game fills, raises or listens to them yet.
class EventManagerSingleton : public PersistentSingleton<EventManagerSingleton> {
public:
    static void describe(platform::TypeInfo<EventManagerSingleton>& t);

    inline static platform::Signal<> OnGameStarted;
    inline static platform::Signal<> OnGameExited;
    inline static platform::Signal<> OnMainMenuStart;
    inline static platform::Signal<> OnAnyLevelStarted;
    /// Carries the level number.
    inline static platform::Signal<int> OnLevelStarted;
    inline static platform::Signal<> OnAnyLevelCompleted;
    /// Carries the level number.
    inline static platform::Signal<int> OnLevelCompleted;
    inline static platform::Signal<> OnLevelWon;
    inline static platform::Signal<> OnLevelLose;
    inline static platform::Signal<> OnTutorialStarted;
    inline static platform::Signal<> OnTutorialCompleted;
    inline static platform::Signal<> OnAdShown;
    inline static platform::Signal<> OnRewardedAdShown;
    inline static platform::Signal<> OnRewardedAdAvailable;
    inline static platform::Signal<> OnRewardedAdCompletelyWatched;
};

}  // namespace game
