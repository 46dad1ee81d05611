/*
 * Collects a scene's static shapes and turns them into a navigation mesh, taken from the disk
 * cache when its key matches and baked otherwise. A call to prepare runs read, which walks the
 * object tree once for the settings and whether a mesh is wanted, then again for the shapes. The
 * resulting Input goes to prepareRead, which works without the scene objects. When no mesh comes
 * out, the result carries a reason in `missing`. Loaded mesh data is kept between calls behind a
 * mutex.
 */
#include "platform/nav/NavSceneBaker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/nav/NavBaker.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshCache.h"
#include "platform/nav/NavMeshSettings.h"
#include "platform/nav/NavMeshTiles.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/GltfLoader.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"

namespace platform {
namespace {

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", double(v));
    return buf;
}

bool finiteMatrix(const glm::mat4& m) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            if (!std::isfinite(m[c][r])) {
                return false;
            }
        }
    }
    return true;
}

bool positive(float v) {
    // NaN already fails v > 0, but infinity passes it, so the finite test is needed too.
    return std::isfinite(v) && v > 0;
}

// Shapes left out of the bake, reported as one line per scene.
struct Problems {
    int count = 0;
    std::string first;
    void add(const SceneObject& o, const std::string& what) {
        // Every call counts, but only the first builds its text: after three bad shapes, count is
        // 3 and `first` still names the first object.
        if (count++ == 0) {
            first = "\"" + o.path() + "\": " + what;
        }
    }
};

// Types whose presence makes an object (and what hangs below it) move: its colliders are no
// scenery. Found by name, so the bake needs no part of the physics module: a type that is not
// registered has no instances.
struct MovingTypes {
    std::vector<const TypeDesc*> types;
    MovingTypes() {
        for (const char* name : {"Rigidbody", "CharacterController"}) {
            if (const TypeDesc* t = TypeRegistry::instance().find(name)) {
                types.push_back(t);
            }
        }
        types.push_back(&TypeRegistry::instance().of<NavMeshAgent>());
    }
    // Looks at this object alone; visit carries the answer down to the children.
    bool moves(const SceneObject& o) const {
        for (const TypeDesc* t : types) {
            if (o.getComponent(*t) != nullptr) {
                return true;
            }
        }
        return false;
    }
};

// Types whose presence makes a scene ask for navigation. The car package's type is found by
// name, as the moving types are.
struct NavigationUsers {
    std::vector<const TypeDesc*> types;
    NavigationUsers() {
        types.push_back(&TypeRegistry::instance().of<NavMeshAgent>());
        if (const TypeDesc* t = TypeRegistry::instance().find("CarAIController")) {
            types.push_back(t);
        }
    }
    bool uses(const SceneObject& o) const {
        for (const TypeDesc* t : types) {
            if (o.getComponent(*t) != nullptr) {
                return true;
            }
        }
        return false;
    }
};

}  // namespace

NavSceneBaker::NavSceneBaker(std::filesystem::path contentDir, std::filesystem::path cacheFolder)
    : contentDir_(std::move(contentDir)), cacheFolder_(std::move(cacheFolder)) {}

// An empty path means no disk cache: prepareRead then neither reads nor writes a file.
std::filesystem::path NavSceneBaker::cacheFile(const std::string& scene) const {
    if (cacheFolder_.empty()) {
        return {};
    }
    // Scene names are ours, but a file name is built only from safe characters all the same.
    std::string safe;
    for (char c : scene) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        // Works byte by byte: "Level 1/b" becomes "Level_1_b", and a two-byte UTF-8 letter two
        // underscores. "a b" and "a_b" share a file, where the key decides whether its mesh fits.
        safe += ok ? c : '_';
    }
    if (safe.empty()) {
        safe = "_";
    }
    return cacheFolder_ / (safe + ".navmesh");
}

// Returns shared, read-only mesh data, or null when the name or its file is refused; failures are
// not stored, so a later call tries again. The lock covers only lookup and insertion, so a slow
// load does not hold up other threads.
std::shared_ptr<const MeshData> NavSceneBaker::mesh(const std::string& name, std::string& error) {
    {
        std::lock_guard lock(meshMutex_);
        if (auto it = meshes_.find(name); it != meshes_.end()) {
            return it->second;
        }
    }
    std::shared_ptr<const MeshData> loaded;
    if (auto primitive = Primitives::byName(name)) {
        loaded = std::make_shared<const MeshData>(std::move(*primitive));
    } else if (MeshRenderer::validMesh(name, &error)) {
        MeshData data;
        // Drops the first six characters and takes the rest as a path under models, so it must
        // stay behind the validMesh check: substr throws on a shorter name.
        if (!GltfLoader::load(contentDir_ / "models" / name.substr(6), data, error)) {
            return nullptr;
        }
        loaded = std::make_shared<const MeshData>(std::move(data));
    } else {
        return nullptr;
    }
    std::lock_guard lock(meshMutex_);
    // When two threads loaded the same name at once, emplace keeps the entry that came first and
    // both get that one; the later copy is dropped.
    return meshes_.emplace(name, std::move(loaded)).first->second;
}

NavSceneBaker::Input NavSceneBaker::read(const std::string& scene,
                                         const std::vector<std::unique_ptr<SceneObject>>& roots) {
    Input in;
    MovingTypes moving;
    Problems problems;
    std::vector<std::string> extraSettings;

    auto addMesh = [&](const SceneObject& o, const std::string& name, const glm::mat4& m,
                       const char* what) {
        std::string error;
        auto data = mesh(name, error);
        if (!data) {
            problems.add(o, std::string(what) + ": " + error);
            return;
        }
        std::vector<glm::vec3> positions;
        positions.reserve(data->vertices.size());
        for (const auto& v : data->vertices) {
            positions.push_back(v.position);
        }
        in.geometry.addMesh(positions, data->indices, m);
    };

    auto addCollider = [&](const SceneObject& o, const Collider& c, const glm::mat4& world) {
        // translate multiplies on the right, so the centre is in the object's own space and is
        // turned and scaled with it: under a scale of 2, a centre of (0, 1, 0) lands 2 metres from
        // the object's origin.
        const glm::mat4 m = glm::translate(world, c.center);
        if (!finiteMatrix(m)) {
            problems.add(o, "its place is not a finite number");
            return;
        }
        // The lengths of the first three columns are the scales along the object's axes, whatever
        // its rotation; the offset by the centre left them unchanged.
        const float sx = glm::length(glm::vec3(m[0]));
        const float sy = glm::length(glm::vec3(m[1]));
        const float sz = glm::length(glm::vec3(m[2]));
        const glm::vec3 centre(m[3]);
        if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            if (!positive(box->size.x) || !positive(box->size.y) || !positive(box->size.z)) {
                problems.add(o, "BoxCollider size must be above 0, got [" + number(box->size.x) +
                                    ", " + number(box->size.y) + ", " + number(box->size.z) + "]");
                return;
            }
            // The box keeps the whole matrix, so rotation and uneven scale carry over, and passes
            // half its size: a size of 4 reaches 2 to each side.
            in.geometry.addBox(m, box->size * 0.5f);
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
            if (!positive(sphere->radius)) {
                problems.add(
                    o, "SphereCollider radius must be above 0, got " + number(sphere->radius));
                return;
            }
            // A sphere has one radius, so it takes the largest scale: radius 0.5 under (1, 2, 1)
            // becomes 1.
            in.geometry.addSphere(centre, sphere->radius * std::max({sx, sy, sz}));
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
            if (!positive(capsule->radius) || !positive(capsule->height)) {
                problems.add(o, "CapsuleCollider radius and height must be above 0, got " +
                                    number(capsule->radius) + " and " + number(capsule->height));
                return;
            }
            // Keeps the value a valid column index for m below; a direction out of range ends up
            // on the nearest axis.
            const int axis = std::clamp(int(capsule->direction), 0, 2);
            const float along = axis == 0 ? sx : axis == 1 ? sy : sz;
            const float across = axis == 0   ? std::max(sy, sz)
                                 : axis == 1 ? std::max(sx, sz)
                                             : std::max(sx, sy);
            const float r = capsule->radius * across;
            // The height counts the round ends, so each end's centre sits half the height less the
            // radius from the middle: height 2 and radius 0.5, unscaled, give 1 - 0.5 = 0.5.
            // Height 1 with radius 1 would give -0.5; the clamp makes it 0, and both ends meet in
            // the centre.
            const float half = std::max(0.0f, capsule->height * along * 0.5f - r);
            const glm::vec3 dir = glm::normalize(glm::vec3(m[axis]));
            in.geometry.addCapsule(centre - dir * half, centre + dir * half, r);
        } else if (const auto* meshCollider = dynamic_cast<const MeshCollider*>(&c)) {
            std::string name = meshCollider->mesh;
            if (name.empty()) {
                if (const auto* renderer = o.getComponent<MeshRenderer>()) {
                    name = renderer->mesh;
                }
            }
            if (name.empty()) {
                problems.add(o, "MeshCollider has no mesh and its object no MeshRenderer");
                return;
            }
            // Passes m, not world, so that the collider's centre offset counts for meshes as well.
            addMesh(o, name, m, "MeshCollider");
        }
    };

    // First the settings and whether the scene asks for navigation at all. Agents count on
    // inactive objects and disabled too: they may be switched on later.
    const NavMeshSettings* settings = nullptr;
    NavigationUsers users;
    // A std::function because the lambda calls itself. `active` goes false at an inactive object
    // and stays so below it, but the walk goes on down, since users.uses counts regardless of it.
    std::function<void(const SceneObject&, bool)> scan = [&](const SceneObject& o, bool active) {
        active = active && o.activeSelf();
        in.wanted = in.wanted || users.uses(o);
        for (const auto& comp : o.components()) {
            if (!active || !comp->enabled() || comp->destroyRequested()) {
                continue;
            }
            if (const auto* s = dynamic_cast<const NavMeshSettings*>(comp.get())) {
                // Parents come before children and roots in their order, so the first active,
                // enabled settings on that walk win; later ones are only remembered for the
                // warning.
                if (settings == nullptr) {
                    settings = s;
                } else {
                    extraSettings.push_back(o.path());
                }
            } else if (const auto* r = dynamic_cast<const MeshRenderer*>(comp.get())) {
                // Unlike an agent, a marked mesh counts only while its object is active and its
                // renderer enabled, as visit would skip it otherwise.
                in.wanted = in.wanted || r->navigationStatic;
            }
        }
        for (const auto& child : o.children()) {
            scan(*child, active);
        }
    };
    for (const auto& root : roots) {
        scan(*root, true);
    }
    if (settings != nullptr) {
        in.wanted = true;
        in.bakeOff = !settings->bake;
        in.settings = settings->bakeSettings();
        in.settingsObject = settings->object().path();
        std::string why;
        // With the bake off the values are not checked, so a scene that turned it off gets no
        // complaint about them.
        if (!in.bakeOff && !in.settings.validate(why)) {
            in.settingsError = why;
        }
    }
    if (!extraSettings.empty()) {
        Log::warning("NAV: scene \"" + scene + "\": more than one NavMeshSettings (also on \"" +
                     extraSettings.front() + "\"); the bake uses the one on \"" +
                     in.settingsObject + "\"");
    }
    // Leaves the geometry empty. prepareRead tests these two flags before it tests for empty
    // geometry, so it reports the flag's reason and not a lack of shapes.
    if (!in.wanted || in.bakeOff) {
        return in;
    }

    std::function<void(const SceneObject&, const glm::mat4&, bool)> visit =
        [&](const SceneObject& o, const glm::mat4& parentWorld, bool parentMoves) {
            // An inactive object takes its whole subtree out of the bake, whereas scan goes on
            // below it.
            if (!o.activeSelf()) {
                return;
            }
            const glm::mat4 world = parentWorld * o.node().localMatrix();
            // Passed on to the children, so a plain box collider under an object with a Rigidbody
            // is left out too.
            const bool moves = parentMoves || moving.moves(o);
            for (const auto& comp : o.components()) {
                if (!comp->enabled() || comp->destroyRequested()) {
                    continue;
                }
                if (moves) {
                    continue;
                }
                if (const auto* c = dynamic_cast<const Collider*>(comp.get())) {
                    if (!c->isTrigger) {
                        addCollider(o, *c, world);
                    }
                } else if (const auto* r = dynamic_cast<const MeshRenderer*>(comp.get())) {
                    if (r->navigationStatic) {
                        // addMesh does not test the matrix itself; for colliders, addCollider has
                        // done so.
                        if (!finiteMatrix(world)) {
                            problems.add(o, "its place is not a finite number");
                        } else {
                            addMesh(o, r->mesh, world, "navigation-static MeshRenderer");
                        }
                    }
                }
            }
            for (const auto& child : o.children()) {
                visit(*child, world, moves);
            }
        };
    for (const auto& root : roots) {
        visit(*root, glm::mat4(1), false);
    }

    if (problems.count > 0) {
        Log::error("NAV: scene \"" + scene + "\": " + std::to_string(problems.count) +
                   (problems.count == 1 ? " shape is" : " shapes are") +
                   " left out of the navigation bake; first " + problems.first);
    }
    return in;
}

std::shared_ptr<NavSceneMesh> NavSceneBaker::prepare(
    const std::string& scene, const std::vector<std::unique_ptr<SceneObject>>& roots) {
    // Both steps share one try, so an exception from either gives a fresh result with only the
    // scene name and a reason, not a half-filled one.
    try {
        Input in = read(scene, roots);
        return prepareRead(scene, in);
    } catch (const std::exception& e) {
        // Out of memory, mostly: the scene loads without a mesh rather than not at all.
        Log::error("NAV: scene \"" + scene + "\": the navigation bake stopped: " + e.what() +
                   "; agents stay where they are");
        auto out = std::make_shared<NavSceneMesh>();
        out->scene = scene;
        out->missing = "its bake stopped";
        return out;
    }
}

// Each early return without a mesh sets `missing`. The checks run from the scene's own choice
// through bad settings to empty geometry, so the key and the disk are touched only for input worth
// giving to the baker.
std::shared_ptr<NavSceneMesh> NavSceneBaker::prepareRead(const std::string& scene, Input& in) {
    auto out = std::make_shared<NavSceneMesh>();
    out->scene = scene;
    out->settings = in.settings;
    const std::string tag = "NAV: scene \"" + scene + "\": ";
    const std::string whose = in.settingsObject.empty()
                                  ? std::string("the default NavMeshSettings")
                                  : "NavMeshSettings on \"" + in.settingsObject + "\"";
    if (in.bakeOff) {
        out->missing = "its NavMeshSettings on \"" + in.settingsObject + "\" turn the bake off";
        return out;
    }
    if (!in.wanted) {
        out->missing =
            "it holds no NavMeshSettings, NavMeshAgent or navigation-static mesh, so it is not "
            "baked (a NavMeshSettings in the scene bakes it)";
        return out;
    }
    if (!in.settingsError.empty()) {
        Log::error(tag + whose + ": " + in.settingsError + "; the scene has no navigation mesh");
        out->missing = "its NavMeshSettings cannot be baked with";
        return out;
    }
    if (in.geometry.empty()) {
        // A scene with no scenery at all (menus, interface scenes) needs no mesh and no word
        // about it, unless it asked for one.
        if (!in.settingsObject.empty()) {
            Log::warning(tag +
                         "nothing to bake: no static colliders or navigation-static meshes; the "
                         "scene has no navigation mesh");
        }
        out->missing = "it has no static geometry";
        return out;
    }

    // Made from the same geometry and settings the baker gets below, and used for both the read
    // and the write, so the next load of an unchanged scene finds a match.
    const std::uint64_t key = NavMeshCache::key(in.geometry, in.settings);
    const std::filesystem::path file = cacheFile(scene);
    std::string reason = "no disk cache";
    if (!file.empty()) {
        NavMeshTiles cached;
        std::string why;
        NavMeshCache::Read r = NavMeshCache::read(file, key, cached, why);
        if (r == NavMeshCache::Read::Hit) {
            std::string error;
            if (auto mesh = NavMesh::build(cached, error)) {
                Log::info(tag + "navigation mesh from the cache (" +
                          std::to_string(mesh->polygonCount()) + " polygons, " +
                          std::to_string(mesh->vertexCount()) + " vertices)");
                out->mesh = std::move(mesh);
                out->fromCache = true;
                return out;
            }
            // A hit vouches for the file, not for its tiles building into a mesh. When they do
            // not, the file is handled as a refused one: logged, baked again, and written over if
            // the new bake succeeds.
            r = NavMeshCache::Read::Refused;
            why = error;
        }
        if (r == NavMeshCache::Read::Refused) {
            Log::warning(tag + "refused the cached navigation mesh " + file.string() + ": " + why +
                         "; baking again");
            reason = "the cached one was refused";
        } else if (r == NavMeshCache::Read::Stale) {
            reason = "the scene changed since the cached bake";
        } else {
            reason = "nothing cached";
        }
    }

    const auto started = std::chrono::steady_clock::now();
    NavMeshTiles tiles;
    std::string error;
    const NavBaker::Outcome outcome = NavBaker::bake(in.geometry, in.settings, tiles, error);
    // Kept apart from a failed bake because the shapes or the agent's values are the likely cause,
    // hence the counts and sizes in the message. Nothing is cached, so the next load bakes again.
    if (outcome == NavBaker::Outcome::NothingWalkable) {
        Log::error(tag + "the bake found nothing walkable in " +
                   std::to_string(in.geometry.boxes.size()) + " boxes and " +
                   std::to_string(in.geometry.triangleCount()) + " triangles with " + whose +
                   " (agent radius " + number(in.settings.agentRadius) + ", height " +
                   number(in.settings.agentHeight) + ", slope " +
                   number(in.settings.agentMaxSlope) + "); agents stay where they are");
        out->missing = "its bake found nothing walkable";
        return out;
    }
    std::shared_ptr<NavMesh> mesh;
    if (outcome == NavBaker::Outcome::Baked) {
        mesh = NavMesh::build(tiles, error);
    }
    // Null after a failed bake as well as after tiles that did not build; `error` was handed to
    // both steps.
    if (!mesh) {
        Log::error(tag + "the navigation bake failed with " + whose + ": " + error +
                   "; agents stay where they are");
        out->missing = "its bake failed";
        return out;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    char took[32];
    std::snprintf(took, sizeof(took), "%.0f ms", ms);
    Log::info(tag + "baked the navigation mesh in " + took + " (" +
              std::to_string(mesh->polygonCount()) + " polygons, " +
              std::to_string(mesh->vertexCount()) + " vertices, " +
              std::to_string(mesh->tileCount()) +
              (mesh->tileCount() == 1 ? " tile; " : " tiles; ") + reason + ")");
    // Reached only with tiles that built, so a failed bake does not replace an older file. A
    // failed write costs no more than a bake on the next load; this one keeps its mesh.
    if (!file.empty()) {
        std::string writeError;
        if (!NavMeshCache::write(file, key, tiles, writeError)) {
            Log::warning(tag + "the navigation mesh is not cached: " + writeError);
        }
    }
    out->mesh = std::move(mesh);
    return out;
}

}  // namespace platform
