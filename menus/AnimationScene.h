#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

/// The cut-scene's own clock: it sets time going at normal speed when the scene is created
/// (the level it came from may have been paused), and starts the chase once a robber has
/// reached the getaway car: the robbers vanish into the car, every AI car of the scene drives
/// off, the "CarActionCam" camera takes over, and 4 seconds later the cut-scene hands over
/// through `Play`, unless a skip did so first.
class AnimationScene : public platform::Component {
public:
    /// The robbers' group, hidden when the chase starts.
    platform::Ref<platform::SceneObject> Robbers;

    static void describe(platform::TypeInfo<AnimationScene>& t);

    void awake() override;
    void update() override;

    /// Hands over through the AnimationManager on "SceneManager", unless that already happened.
    void Play();

    /// The chase has started.
    bool chaseStarted() const { return animComp; }

private:
    void startChase();

    /// Set once the chase has started; makes the start happen once.
    bool animComp = false;
};

}  // namespace game
