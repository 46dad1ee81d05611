/*
 * Gives each test its own engine, loads scenes into it from files, and lets the test look up
 * objects by path, step frames and count bullets, sounds and log lines. Static values shared by
 * the actors are reset when a fixture is built and again when it goes, because they outlive the
 * engine. A test loads its scene first, since find() throws when a path is missing. BulletCounter
 * steps the engine itself and remembers the bullets it has met.
 */
#include "world/WorldFixture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "level/GamePlay.h"
#include "level/GameSetup.h"
#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "platform/audio/AudioModule.h"
#include "platform/core/EngineModule.h"
#include "platform/core/Log.h"
#include "platform/core/SceneBuilder.h"
#include "platform/core/Template.h"
#include "platform/core/World.h"
#include "world/BulletScript.h"
#include "world/HitCheck.h"
#include "world/NavMeshMovement.h"

namespace test {

namespace {

std::filesystem::path worldScenes() {
    return std::filesystem::path(MP_TEST_SCENES) / "world";
}

// The process-wide values the actors share; every test starts from a fresh level's values.
void resetShared() {
    game::HealthManager::playerDead = false;
    game::HealthManager::Hm = nullptr;
    game::GameSetup::isLevelFinish = false;
    game::GamePlay::targetCount = 0;
    game::HitCheck::hittingEnemy = false;
    game::NavMeshMovement::isReached = false;
    game::NavMeshMovement::canMove = false;
    game::LevelSelection::LevelSelect = 1;
}

}  // namespace

WorldFixture::WorldFixture() : e(std::filesystem::path(MP_SOURCE_DIR) / "content", true) {
    resetShared();
    // Noted after the engine is built, so logLines() and errors() leave out what its start-up
    // logged.
    logStart_ = platform::Log::capturedTotal();
}

WorldFixture::~WorldFixture() {
    resetShared();
}

void WorldFixture::load(const std::string& name) {
    std::string error;
    // ASSERT_TRUE returns from this function only, so after a refused load the test body runs on
    // with the failure recorded.
    ASSERT_TRUE(e->scenes().loadFileNow(worldScenes() / (name + ".json"), error)) << error;
}

void WorldFixture::addTemplate(const std::string& name) {
    const std::filesystem::path file = worldScenes() / "templates" / (name + ".json");
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::unique_ptr<platform::SceneObject> root;
    std::string error;
    platform::SceneBuilder builder(e->templates());
    ASSERT_TRUE(builder.buildTemplate(file.string(), text.str(), root, error)) << error;
    e->templates().add(std::make_shared<platform::Template>(name, std::move(root)));
}

platform::SceneObject& WorldFixture::find(const std::string& path) {
    platform::SceneObject* o = e->world().findPath(path);
    if (o == nullptr) {
        throw std::runtime_error("no object " + path);
    }
    return *o;
}

bool WorldFixture::exists(const std::string& path) {
    platform::SceneObject* o = e->world().findPath(path);
    // An object whose destruction has been requested counts as gone here, though find() would
    // still return it while the world holds it.
    return o != nullptr && !o->destroyRequested();
}

void WorldFixture::place(const std::string& path, const glm::vec3& at) {
    platform::SceneObject& o = find(path);
    o.node().setPosition(at);
    // The modules are told after the node has moved, so they can read the new position from the
    // object.
    for (platform::EngineModule* m : e->modules()) {
        m->objectTeleported(*e, o);
    }
}

void WorldFixture::frames(int n) {
    for (int i = 0; i < n; ++i) {
        e->step();
    }
}

int WorldFixture::bulletsInFlight() {
    return static_cast<int>(e->world().findObjectsOfType<game::BulletScript>().size());
}

int WorldFixture::countRoots(const std::string& name) {
    int n = 0;
    for (platform::SceneObject* root : e->world().roots()) {
        n += root->name() == name && !root->destroyRequested() ? 1 : 0;
    }
    return n;
}

int WorldFixture::soundsPlayed(const std::string& clip) {
    auto* audio = e->module<platform::AudioModule>();
    int n = 0;
    for (const auto& s : audio->played()) {
        n += s.clip == clip ? 1 : 0;
    }
    return n;
}

int WorldFixture::logLines(const std::string& text) {
    int n = 0;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        n += line.text == text ? 1 : 0;
    }
    return n;
}

std::vector<std::string> WorldFixture::errors() {
    std::vector<std::string> out;
    for (const auto& line : platform::Log::capturedSince(logStart_)) {
        if (line.level == platform::LogLevel::Error) {
            out.push_back(line.text);
        }
    }
    return out;
}

BulletCounter::BulletCounter(platform::Engine& engine) : engine_(engine) {
    sample();
    // Bullets already flying stay in the set and are subtracted: with 2 at the start and 5 in the
    // set later, seen() gives 3.
    before_ = seen_.size();
}

int BulletCounter::sample() {
    for (auto* b : engine_.world().findObjectsOfType<game::BulletScript>()) {
        const platform::Handle h = b->object().handle();
        // Index and generation together identify a bullet, so one that reuses an index under a new
        // generation still counts. The cast comes first so that the shift has 64 bits to work in.
        seen_.insert((static_cast<std::uint64_t>(h.index) << 32) | h.generation);
    }
    return seen();
}

int BulletCounter::run(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_.step();
        sample();
    }
    return seen();
}

int BulletCounter::runFor(double seconds) {
    // Rounded, not cut: a quotient of 149.9999 gives 150 frames and not 149.
    return run(static_cast<int>(std::lround(seconds / engine_.options().frameStep)));
}

}  // namespace test
