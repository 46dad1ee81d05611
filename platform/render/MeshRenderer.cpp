/*
 * Works out what a mesh is drawn with by combining its own fields with its material's, and checks
 * mesh names. The material's colour and tiling multiply the renderer's, its texture replaces the
 * renderer's, and its offset is passed on. Nothing is cached, so an edit to a shared material
 * shows at the next call.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/render/Primitives.h"

namespace platform {

glm::vec4 MeshRenderer::effectiveColor() const {
    return material ? color * material->color : color;
}

// With a material set, its texture wins even when empty. The reference points into the material or
// this object, so it must not outlive them.
const std::string& MeshRenderer::effectiveTexture() const {
    return material ? material->mainTexture : texture;
}

glm::vec4 MeshRenderer::uvTransform() const {
    if (material) {
        return {tiling * material->tiling, material->offset};
    }
    return {tiling, 0, 0};
}

bool MeshRenderer::validMesh(std::string_view mesh, std::string* why) {
    if (Primitives::isPrimitive(mesh)) {
        return true;
    }
    // "model:" has 6 characters, so more than 6 means a file name follows; neither its extension
    // nor its existence is checked.
    if (mesh.starts_with("model:") && mesh.size() > 6 &&
        mesh.find("..") == std::string_view::npos) {
        return true;
    }
    if (why != nullptr) {
        *why = "unknown mesh \"" + std::string(mesh) +
               "\" (box, plane, cylinder, sphere, capsule or model:FILE.glb)";
    }
    return false;
}

void MeshRenderer::awake() {
    std::string why;
    if (!validMesh(mesh, &why)) {
        Log::error("RENDER: \"" + object().path() + "\": " + why);
    }
}

void MeshRenderer::describe(TypeInfo<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("material", &MeshRenderer::material)
        .field("tiling", &MeshRenderer::tiling)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("receiveShadows", &MeshRenderer::receiveShadows)
        .field("navigationStatic", &MeshRenderer::navigationStatic);
}

}  // namespace platform
