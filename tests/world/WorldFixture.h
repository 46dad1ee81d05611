#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "helpers/TestEngine.h"
#include "platform/core/SceneObject.h"

namespace test {

/// The world's actors on small fixture scenes (tests/scenes/world), in a headless engine over
/// the game's own content, so the real bullet, effect and wreck templates, sounds and models
/// take part, with real physics, navigation and animation.
class WorldFixture : public ::testing::Test {
protected:
    WorldFixture();
    ~WorldFixture() override;

    /// Loads tests/scenes/world/NAME.json; the test fails when it is refused.
    void load(const std::string& name);
    /// Makes tests/scenes/world/templates/NAME.json a template of this engine.
    void addTemplate(const std::string& name);

    platform::SceneObject& find(const std::string& path);
    template <class T>
    T& get(const std::string& path) {
        T* c = find(path).getComponent<T>();
        if (c == nullptr) {
            throw std::runtime_error("no such component on " + path);
        }
        return *c;
    }
    bool exists(const std::string& path);
    glm::vec3 position(const std::string& path) { return find(path).node().position(); }
    /// Moves an object, its body and its agent, as the `place` script command does.
    void place(const std::string& path, const glm::vec3& at);

    void frames(int n);
    void seconds(double s) { e->runFor(s); }

    /// Live bullets (objects with a BulletScript) in the world now.
    int bulletsInFlight();
    /// Live root objects of that name (spawned copies keep their template's name).
    int countRoots(const std::string& name);
    /// Times `clip` was asked to play since the test began.
    int soundsPlayed(const std::string& clip);
    /// Lines of the debug log since the test began that are exactly `text`.
    int logLines(const std::string& text);
    /// Error lines since the test began.
    std::vector<std::string> errors();

    TestEngine e;

private:
    std::size_t logStart_ = 0;
};

/// Counts the bullets fired from now on, frame by frame, even those spent within a frame of
/// their first appearance; bullets already flying are not counted.
class BulletCounter {
public:
    explicit BulletCounter(platform::Engine& engine);
    /// Notes the bullets alive now; returns how many new ones have been seen so far.
    int sample();
    /// Steps `frames` frames, sampling after each.
    int run(int frames);
    int runFor(double seconds);
    int seen() const { return static_cast<int>(seen_.size() - before_); }

private:
    platform::Engine& engine_;
    std::set<std::uint64_t> seen_;
    std::size_t before_ = 0;
};

}  // namespace test
