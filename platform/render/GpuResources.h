#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/GlHeaders.h"
#include "platform/render/MeshData.h"

namespace platform {

class RenderAssets;
struct ImageView;

/// A texture on the GPU.
struct GpuTexture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
    /// Has see-through texels: drawn with alpha testing.
    bool cutout = false;
    /// Rendered by a camera: row 0 is the bottom, so pictures' v runs the other way.
    bool flipV = false;
};

/// A mesh on the GPU: one vertex array whose instance attributes point into the renderer's
/// per-frame instance buffer.
struct GpuMesh {
    /// Where the per-instance data starts among the vertex attributes, and how many vec4s of it
    /// there are (model matrix, normal matrix, colour, texture transform; see ShaderSources).
    static constexpr GLuint kFirstInstanceAttribute = 3;
    static constexpr GLuint kInstanceAttributes = 9;

    /// Where a skinned mesh's joint indices and weights go among the vertex attributes.
    static constexpr GLuint kJointsAttribute = 12;
    static constexpr GLuint kWeightsAttribute = 13;
    /// The vertex's own colour (its part's), four bytes.
    static constexpr GLuint kColorAttribute = 14;

    /// The model's parts as they are drawn: parts that draw alike (the same picture, the same
    /// skin, all opaque or all see-through) are one, their colours moved into the vertices, so
    /// a model of many materials costs one draw rather than one per material.
    struct Part {
        GLsizei indexCount = 0;
        std::uintptr_t indexOffset = 0;  // bytes
        int image = -1;                  // into images
        int skin = -1;                   // into skins; -1: rigid
        /// Some colour of the part has alpha below 1: drawn blended.
        bool translucent = false;
    };
    /// A skin's joint matrices within the palette.
    struct Skin {
        std::uint32_t firstJoint = 0;
        std::uint32_t jointCount = 0;
    };
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLuint skinVbo = 0;  // joint indices and weights, for skinned models only
    std::vector<Part> parts;
    std::vector<Skin> skins;
    /// Joint matrices a renderer of this mesh supplies (MeshRenderer::jointMatrices), and the
    /// rest pose's, drawn when it supplies none.
    std::uint32_t paletteSize = 0;
    std::vector<glm::mat4> restPalette;
    std::vector<GpuTexture> images;
    glm::vec3 center{0};
    float radius = 0;
    /// The box around the vertices (in the rest pose for a skinned mesh).
    glm::vec3 boundsMin{0};
    glm::vec3 boundsMax{0};
    std::uint64_t lastUsed = 0;
    /// What the shadow pass draws: the shape alone, its corners shared (and coarser for round
    /// primitives), with the same parts; null: this one casts.
    std::unique_ptr<GpuMesh> shadowProxy;

    const GpuMesh& shadowShape() const { return shadowProxy ? *shadowProxy : *this; }
};

/// A camera's target: a colour texture that interface images and materials can show, and a
/// depth buffer.
struct RenderTarget {
    GLuint fbo = 0;
    GLuint depth = 0;
    GpuTexture texture;
    /// The renderer's count of the frame a camera last drew into it; 0: never.
    std::uint64_t drawnFrame = 0;
};

/// Everything the renderer has on the GPU, made on first use from RenderAssets and kept by name.
/// Resources not used for a whole scene are let go at the next scene change. Main thread only,
/// with the GL context current.
class GpuResources {
public:
    explicit GpuResources(std::shared_ptr<RenderAssets> assets);
    ~GpuResources();
    GpuResources(const GpuResources&) = delete;
    GpuResources& operator=(const GpuResources&) = delete;

    /// Makes the shared objects; `instanceBuffer` is the per-frame buffer of instance data.
    void init(GLuint instanceBuffer);
    /// Deletes every GL object. The context must still be current.
    void release();

    /// The mesh for a renderer's `mesh` name; nullptr when it cannot be drawn.
    GpuMesh* mesh(std::string_view name);
    /// A camera's target of that name first, then a texture file; nullptr when there is none.
    const GpuTexture* texture(std::string_view name);
    /// The target `name`, made (or remade at a new size) as needed.
    RenderTarget* target(const std::string& name, int width, int height);
    const GpuTexture& white() const { return white_; }

    /// Stamps what is used from now on with `frame`.
    void setFrame(std::uint64_t frame) { frame_ = frame; }
    /// Frees meshes and textures last used before `frame`.
    void collect(std::uint64_t frame);

    /// How pictures are filtered between their mip levels: blended (trilinear, the smoothest)
    /// or from the nearest level alone (half the texel reads; the level changes show as faint
    /// lines far down a road). Applies to every picture held and those to come.
    void setTrilinear(bool on);
    bool trilinear() const { return trilinear_; }

    std::size_t meshCount() const { return meshes_.size(); }
    std::size_t textureCount() const { return textures_.size(); }

private:
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    struct TextureEntry {
        GpuTexture texture;
        std::uint64_t lastUsed = 0;
    };
    template <class V>
    using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

    GpuTexture upload(const ImageView& image);
    void build(GpuMesh& m, const MeshData& data);
    void buildShadowShape(GpuMesh& m, const MeshData& data,
                          const std::vector<GpuMesh::Skin>& skins);
    void bindInstances(GLuint vao);
    static void uploadSkinWeights(GpuMesh& m, const std::vector<MeshData::SkinWeights>& weights);
    void freeMesh(GpuMesh& m);

    std::shared_ptr<RenderAssets> assets_;
    GLuint instanceBuffer_ = 0;
    GpuTexture white_;
    std::uint64_t frame_ = 0;
    bool trilinear_ = true;
    NameMap<GpuMesh> meshes_;
    NameMap<TextureEntry> textures_;
    NameMap<RenderTarget> targets_;
};

}  // namespace platform
