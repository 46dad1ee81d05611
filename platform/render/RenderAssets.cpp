/*
 * Turns mesh and texture names into decoded CPU data and caches it until the caller drops it. A
 * lookup tries the cache and the remembered failures under the mutex, decodes with the mutex
 * released, then locks again to store the result or log the failure. The warm step walks a
 * prepared scene and sends its names through the same lookups, so later requests find them cached.
 * A failed name stays failed for the object's lifetime, even after the decoded copies are cleared.
 */
#include "platform/render/RenderAssets.h"

#include <functional>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GltfLoader.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Image.h"

namespace platform {
namespace {

// Keeps a name from climbing out of the content folder. The test is for two dots anywhere, so
// "a..b" is refused as well as "../a".
bool safeRelative(std::string_view name) {
    return !name.empty() && name.find("..") == std::string_view::npos && name.front() != '/' &&
           name.find('\\') == std::string_view::npos;
}

}  // namespace

RenderAssets::RenderAssets(std::filesystem::path contentDir) : contentDir_(std::move(contentDir)) {}

std::optional<std::filesystem::path> RenderAssets::textureFile(std::string_view name) const {
    if (!safeRelative(name)) {
        return std::nullopt;
    }
    std::filesystem::path base = contentDir_ / "textures" / std::string(name);
    // With an error code, is_regular_file reports an unreadable path as false instead of throwing.
    std::error_code ec;
    if (base.has_extension() && std::filesystem::is_regular_file(base, ec)) {
        return base;
    }
    for (const char* ext : {".png", ".jpg", ".jpeg", ".tga", ".bmp"}) {
        std::filesystem::path p = base;
        // Appends rather than replaces: "wall.v2" counts as having an extension, but if no such
        // file exists, "wall.v2.png" is tried next.
        p += ext;
        if (std::filesystem::is_regular_file(p, ec)) {
            return p;
        }
    }
    return std::nullopt;
}

// Reads only contentDir_, so mesh() can call it without holding the mutex. Primitive names are
// tried first and need no file.
std::shared_ptr<const MeshData> RenderAssets::loadMesh(const std::string& name,
                                                       std::string& error) const {
    if (auto primitive = Primitives::byName(name)) {
        return std::make_shared<const MeshData>(std::move(*primitive));
    }
    std::string why;
    if (!MeshRenderer::validMesh(name, &why)) {
        error = why;
        return nullptr;
    }
    // Drops the six characters of "model:", so "model:car.glb" gives "car.glb". The name check
    // above must come first, as substr throws on a shorter name.
    std::string file = name.substr(6);
    MeshData data;
    if (!GltfLoader::load(contentDir_ / "models" / file, data, error)) {
        return nullptr;
    }
    return std::make_shared<const MeshData>(std::move(data));
}

std::shared_ptr<const MeshData> RenderAssets::mesh(std::string_view name) {
    std::string key(name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = meshes_.find(key); it != meshes_.end()) {
            return it->second;
        }
        // Meshes and textures share one failure set; the prefix keeps equal names of the two kinds
        // apart.
        if (failed_.count("mesh:" + key) != 0) {
            return nullptr;
        }
    }
    // Decoding runs outside the lock so the loading thread and the main thread do not wait on
    // each other; if both decode the same model, one copy wins.
    std::string error;
    auto loaded = loadMesh(key, error);
    std::lock_guard lock(mutex_);
    if (!loaded) {
        // Two threads may fail on the same name together; only the one whose insert succeeds logs
        // it.
        if (failed_.insert("mesh:" + key).second) {
            Log::error("RENDER: cannot draw mesh \"" + key + "\": " + error);
        }
        return nullptr;
    }
    // Remembered apart from the cache, so a mesh decoded again after forget() does not repeat its
    // warnings.
    if (warned_.insert(key).second) {
        for (const std::string& w : loaded->warnings) {
            Log::warning("ANIM: mesh \"" + key + "\": " + w);
        }
    }
    // If another thread stored the mesh meanwhile, emplace keeps that one and this copy is
    // dropped, so both callers share one object.
    return meshes_.emplace(key, std::move(loaded)).first->second;
}

std::shared_ptr<const Bitmap> RenderAssets::texture(std::string_view name) {
    std::string key(name);
    {
        std::lock_guard lock(mutex_);
        if (auto it = textures_.find(key); it != textures_.end()) {
            return it->second;
        }
        // A camera target yields nullptr without being recorded as a failure or logged.
        if (failed_.count("texture:" + key) != 0 || targets_.count(key) != 0) {
            return nullptr;
        }
    }
    std::string error;
    std::shared_ptr<const Bitmap> loaded;
    if (auto file = textureFile(key)) {
        Bitmap bitmap;
        if (Bitmap::load(*file, bitmap, error)) {
            loaded = std::make_shared<const Bitmap>(std::move(bitmap));
        }
    } else {
        error = "no file for it under " + (contentDir_ / "textures").string();
    }
    std::lock_guard lock(mutex_);
    if (!loaded) {
        if (failed_.insert("texture:" + key).second) {
            Log::error("RENDER: cannot load texture \"" + key + "\": " + error);
        }
        return nullptr;
    }
    return textures_.emplace(key, std::move(loaded)).first->second;
}

// Takes no lock itself: mesh(), texture() and addTargetName() each lock the mutex, which is not
// recursive.
void RenderAssets::warm(const std::vector<std::unique_ptr<SceneObject>>& roots) {
    if (!enabled_) {
        return;
    }
    // Names are collected first and decoded after the whole walk, so an image visited before the
    // camera that draws its texture is still recognised as a target.
    std::vector<std::string> meshes, textures;
    std::function<void(const SceneObject&)> visit = [&](const SceneObject& o) {
        for (const auto& c : o.components()) {
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                meshes.push_back(r->mesh);
                // A material may already be shared with the live scene, where the main thread
                // can change it at any moment; its texture is decoded when the scene goes live.
                if (!r->material && !r->texture.empty()) {
                    textures.push_back(r->texture);
                }
            } else if (auto* cam = dynamic_cast<const Camera*>(c.get())) {
                if (!cam->targetTexture.empty()) {
                    addTargetName(cam->targetTexture);
                }
            } else if (auto* img = dynamic_cast<const Image*>(c.get())) {
                if (!img->sprite.empty()) {
                    textures.push_back(img->sprite);
                }
            }
        }
        for (const auto& child : o.children()) {
            visit(*child);
        }
    };
    for (const auto& root : roots) {
        visit(*root);
    }
    for (const std::string& m : meshes) {
        // Invalid names are passed over quietly here; mesh() reports them if they are asked for
        // later.
        if (!Primitives::isPrimitive(m) && MeshRenderer::validMesh(m)) {
            mesh(m);
        }
    }
    for (const std::string& t : textures) {
        if (!isTargetName(t)) {
            texture(t);
        }
    }
}

void RenderAssets::forget(std::string_view name) {
    std::lock_guard lock(mutex_);
    std::string key(name);
    // The name may be of either kind, so both maps are tried. Callers still holding the shared
    // pointer keep their data.
    meshes_.erase(key);
    textures_.erase(key);
}

void RenderAssets::clearDecoded() {
    std::lock_guard lock(mutex_);
    meshes_.clear();
    textures_.clear();
}

bool RenderAssets::holds(std::string_view name) const {
    std::lock_guard lock(mutex_);
    std::string key(name);
    return meshes_.count(key) != 0 || textures_.count(key) != 0;
}

void RenderAssets::addTargetName(const std::string& name) {
    std::lock_guard lock(mutex_);
    targets_.insert(name);
}

bool RenderAssets::isTargetName(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return targets_.count(std::string(name)) != 0;
}

}  // namespace platform
