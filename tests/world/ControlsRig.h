#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "helpers/TestEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/packages/AircraftTestTypes.h"
#include "platform/ui/UiModule.h"
#include "world/FollowCameraModule.h"

namespace test {

/// A headless engine with the game's modules on one of the fixture scenes of the cameras and
/// controls (tests/scenes/world/, written by tools/scenes/rider_controls.py), played as a
/// player plays: fingers on the on-screen controls, keys held down.
class ControlsRig {
public:
    /// `drawing` adds the world's modules as the game does, for tests of what a window draws.
    explicit ControlsRig(const std::string& scene = "controls.json", bool drawing = false)
        : scene_(scene) {
        registerAircraftTestTypes();
        if (drawing) {
            game::installWorldModules(*e);
        }
        load();
    }

    /// Loads the scene (again: a restart); the old one goes.
    void load() {
        std::string error;
        loaded = e->scenes().loadFileNow(std::string(MP_TEST_SCENES) + "/world/" + scene_, error);
        EXPECT_TRUE(loaded) << error;
    }

    platform::SceneObject& object(const std::string& path) {
        platform::SceneObject* o = e->world().findPath(path);
        if (o == nullptr) {
            ADD_FAILURE() << "no object " << path;
            throw std::runtime_error("no object " + path);
        }
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (c == nullptr) {
            ADD_FAILURE() << "no such component on " << path;
            throw std::runtime_error("missing component on " + path);
        }
        return *c;
    }
    platform::UiModule& ui() { return *e->module<platform::UiModule>(); }

    /// A finger goes down on the control at `path` (it lands in the next frame).
    int touch(const std::string& path) {
        std::string error;
        std::optional<int> finger = ui().touchDown(path, error);
        EXPECT_TRUE(finger.has_value()) << error;
        return finger.value_or(-1);
    }
    void lift(int finger) { ui().lift(finger); }
    /// Taps a button (down, then up and the click in the next frame) and runs both frames.
    void press(const std::string& path) {
        std::string error;
        ASSERT_TRUE(ui().press(path, error)) << error;
        e->step();
        e->step();
    }
    void key(platform::Key k, bool down) { e->input().queueKey(k, down); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            e->step();
        }
    }
    void run(double seconds) { e->runFor(seconds); }

    test::TestEngine e{MP_TEST_SCENES, true};
    bool loaded = false;

private:
    std::string scene_;
};

}  // namespace test
