#pragma once

#include <gtest/gtest.h>

#include <string>

#include "helpers/TestEngine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"

namespace test {

/// A headless engine with the platform's modules on one of the vehicle fixture scenes
/// (tests/scenes/packages/), and short ways to what the tests drive and look at.
class VehicleRig {
public:
    explicit VehicleRig(const std::string& scene) {
        std::string error;
        loaded = e->scenes().loadFileNow(std::string(MP_TEST_SCENES) + "/packages/" + scene, error);
        EXPECT_TRUE(loaded) << error;
    }

    platform::SceneObject& object(const std::string& path) {
        platform::SceneObject* o = e->world().findPath(path);
        if (o == nullptr) {
            ADD_FAILURE() << "no object " << path;
            static platform::SceneObject none("none");
            return none;
        }
        return *o;
    }
    template <class T>
    T& component(const std::string& path) {
        T* c = object(path).getComponent<T>();
        if (c == nullptr) {
            ADD_FAILURE() << "no component on " << path;
            throw std::runtime_error("missing component on " + path);
        }
        return *c;
    }
    /// Runs frames of the fixed frame step (1/60 s) for `seconds`.
    void run(double seconds) { e->runFor(seconds); }

    test::TestEngine e{MP_TEST_SCENES, true};
    bool loaded = false;
};

}  // namespace test
