#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace bench {

/// The city stress scene of bench/stress/layout.json, read exactly as it is written: the static
/// city and every actor of the workload, so each world benchmark builds the same scene from it.
struct StressLayout {
    struct Box {
        glm::vec3 center{0};
        glm::vec3 size{0};
    };
    struct Walker {
        glm::vec3 start{0};
        std::vector<glm::vec3> waypoints;
    };
    struct Gunner {
        int building = 0;
        glm::vec3 position{0};
        float phase = 0;
        int fireOffsetFrames = 0;
    };
    struct Car {
        std::vector<glm::vec3> loop;
        /// The loop point the car starts at; it heads first for loop[(start + 1) % size].
        int start = 0;
    };

    int version = 0;
    std::uint64_t seed = 0;
    Box ground;
    std::vector<Box> buildings;
    std::vector<Walker> walkers;
    std::vector<Gunner> gunners;
    std::vector<Car> cars;

    /// The committed copy of the layout (MP_STRESS_LAYOUT).
    static std::filesystem::path defaultFile();
    /// Returns false with `error` naming the file and what is wrong with it.
    static bool load(const std::filesystem::path& file, StressLayout& out, std::string& error);

    /// The static city as a scene file: "Navigation" (the bake's settings), "City/Ground" and
    /// "City/Buildings/Building000..." as static box colliders. With `walkerAgents` the
    /// walkers stand at their starts under "Walkers" as navigation agents (radius 0.4 m,
    /// 1.8 m, 3.5 m/s); gunners and cars are placed as bare objects under "Gunners" and
    /// "Traffic" for the benchmarks that give them bodies.
    std::string sceneJson(bool walkerAgents) const;

    /// The whole workload as a scene file, for the engine's run of it: the static city and the
    /// navigation settings of sceneJson() on the "World" layer; each walker an agent (3.5 m/s,
    /// pivot 0.1 m above the mesh) with a kinematic capsule body on "Walker" and a StressWalker
    /// holding its way-points; each gunner a StressGunner; each car a kinematic box on "Vehicle"
    /// with a StressCarDriver holding its loop. The Stress* components are the benchmark's own
    /// (bench/world_bench.cpp registers them); bullets come from bulletTemplateJson().
    std::string workloadSceneJson() const;
    /// The template "StressBullet": a sphere of 0.1 m on "Bullet", a body without gravity or
    /// damping, and a StressBullet.
    static std::string bulletTemplateJson();
    /// The physics layers of the workload: walkers meet the world and walkers, cars the world,
    /// bullets everything but bullets.
    static std::string layersJson();
};

}  // namespace bench
