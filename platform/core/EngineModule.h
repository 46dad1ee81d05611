#pragma once

namespace platform {

class Engine;
class SceneObject;

/// A subsystem that plugs into the frame (physics, interface, audio, renderer...). Each hook runs
/// at a fixed point of Engine::step; modules run in the order they were added.
class EngineModule {
public:
    virtual ~EngineModule() = default;

    /// Step 1, after input: interface hit tests and presses.
    virtual void beginFrame(Engine&) {}
    /// Step 2, once per fixed step after the components' fixedUpdate.
    virtual void fixedStep(Engine&) {}
    /// Step 3/4, after update and the scheduler (animation, audio bookkeeping).
    virtual void afterUpdate(Engine&) {}
    /// Step 5, after lateUpdate: the immediate-mode interface pass.
    virtual void gui(Engine&) {}
    /// Step 6, after destroys and scene changes.
    virtual void endFrame(Engine&) {}
    /// Step 7, window mode only.
    virtual void render(Engine&) {}
    /// Step 7, once every module has drawn: puts back what was moved for the picture alone
    /// (bodies drawn between two physics steps, a camera smoothed for the eye), so that between
    /// frames the game's state is the same with a window as without one.
    virtual void afterDrawing(Engine&) {}
    /// Before the current scene's objects are destroyed by a scene change.
    virtual void sceneUnloading(Engine&) {}
    /// After a new scene's objects have woken.
    virtual void sceneLoaded(Engine&) {}
    /// After something moved `object` to a new place at once (a play script's `place`, a warp):
    /// modules that keep their own copy of where it is (bodies, agents) take the new place.
    virtual void objectTeleported(Engine&, SceneObject&) {}
};

}  // namespace platform
