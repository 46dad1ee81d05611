#pragma once

#include <vector>

#include "menus/SceneLoadHandle.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

/// The chase cut-scene that doubles as the level's loading screen (on "SceneManager" in
/// "AnimationScene"). From its first frame it loads the chosen level, "level" followed by the
/// level's place k (1 to 5) within its mission, in the background and holds it back, and shows
/// the chase of that place (`Animations` element k - 1). `Play` ends the cut-scene: the chase
/// goes, the loading screen comes and the level is let in, which by then is usually loaded, so
/// the loading screen is seen for a frame at most.
///
/// A skip that comes before the cut-scene's first frame has run (a press in that very frame)
/// still hands over once: the load then starts already let in and no chase is shown.
class AnimationManager : public platform::Component {
public:
    /// Shown at the hand-over, over everything.
    platform::Ref<platform::SceneObject> LoadingScreen;
    /// One chase per level place; element k - 1 belongs to place k.
    std::vector<platform::Ref<platform::SceneObject>> Animations;
    /// The cut-scene has handed over to the level; cleared whenever an AnimationManager is
    /// created.
    static bool isSkipped;

    /// Optional: images whose fill shows how far the level load has got (the loading screen's
    /// bar, a strip along the cut-scene's edge).
    std::vector<platform::Ref<platform::Image>> progressBars;
    /// Optional: says the same in words ("Loading the level 40%", "Level ready").
    platform::Ref<platform::Text> progressText;

    static void describe(platform::TypeInfo<AnimationManager>& t);

    void awake() override;
    void start() override;

    /// Ends the cut-scene and hands over to the level. Again, it changes nothing more.
    void Play();
    /// Lets a pending level load replace this scene (nothing when none is pending).
    void SwitchScene();
    /// Does what SwitchScene does, `timeDelay` seconds of game time from now.
    void SwitchSceneAfterSeconds(float timeDelay);

    /// The level load; empty until the first frame starts it.
    const SceneLoadHandle& load() const { return async; }

private:
    platform::Task backgroundLoad();
    platform::Task switchAfter(float seconds);
    platform::SceneObject* animationOf(int position) const;
    void showProgress();

    /// The background load of the level; empty until it starts.
    SceneLoadHandle async;
};

}  // namespace game
