#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/Bitmap.h"

namespace platform {

/// Geometry on the CPU side, ready to upload: one vertex and one index list, cut into parts that
/// each carry their own colour and picture (a model's materials). Triangles wind so that
/// cross(b - a, c - a) points out of the surface; texture coordinates have v = 0 at the top row
/// of a picture. Built on any thread; the renderer uploads it on first use.
///
/// A skinned model (or a model whose nodes are animated) also carries joint indices and weights
/// for every vertex, and parts that name the skin they bend with: such a part's vertices sit in
/// the model's bind pose and the renderer moves them by the skin's joint matrices.
struct MeshData {
    /// The most joints one skin may have for the renderer to bend it (a uniform array).
    static constexpr std::size_t kMaxJoints = 64;

    struct Vertex {
        glm::vec3 position{0};
        glm::vec3 normal{0, 1, 0};
        glm::vec2 uv{0};
    };
    struct Part {
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        /// Multiplies the renderer's own colour.
        glm::vec4 color{1};
        /// Index into `images`, or -1: the part uses the renderer's main texture (or none).
        int image = -1;
        /// Index into `skins`, or -1: a rigid part placed by the renderer's node alone.
        int skin = -1;
    };
    /// Up to four joints of the vertex's skin and how much each pulls (the weights add up to 1).
    struct SkinWeights {
        std::uint8_t joints[4] = {0, 0, 0, 0};
        float weights[4] = {1, 0, 0, 0};
    };
    /// Where a skin's joint matrices sit in the palette (ModelRig::Skin, same order); a skin that
    /// is not drawn skinned has no joints here.
    struct Skin {
        std::uint32_t firstJoint = 0;
        std::uint32_t jointCount = 0;
    };

    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<Part> parts;
    std::vector<Bitmap> images;
    /// Empty, or one per vertex when some part is skinned.
    std::vector<SkinWeights> skinWeights;
    std::vector<Skin> skins;
    /// The joint matrices of the model's rest pose (what a renderer that nothing animates draws
    /// with), in the model's space.
    std::vector<glm::mat4> restPalette;
    /// Things in the file the renderer leaves out or draws simplified, one line each.
    std::vector<std::string> warnings;
    glm::vec3 boundsMin{0};
    glm::vec3 boundsMax{0};

    /// Recomputes the bounds from the vertices.
    void computeBounds();
    /// One part spanning every index, when a builder made none.
    void ensurePart();
    glm::vec3 boundsCenter() const { return (boundsMin + boundsMax) * 0.5f; }
    float boundsRadius() const { return glm::length(boundsMax - boundsMin) * 0.5f; }
};

}  // namespace platform
