#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/GlShader.h"
#include "platform/render/LitShaders.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ViewPose.h"

namespace platform {

class Camera;
class Engine;
class GpuResources;
class Light;
class Node;
class ParticleRenderer;
class RenderSettings;
class TypeDesc;
struct GpuMesh;
struct GpuTexture;

/// Draws the world through every enabled camera, lowest depth first: a shadow map from the one
/// directional light, then each camera's view with the opaque parts batched by mesh and texture
/// (one instanced draw per batch, nearest batches first so that hidden pixels are never shaded)
/// and the see-through parts after them, farthest first, then the particles of the running
/// effects. Skinned parts are drawn one by one with their joint matrices (shadows included).
///
/// Each surface is drawn with the lit shader variant of just its features (texture or none,
/// cutout, shadows, the scene's fog, skinning). The window's cameras can draw at a lower
/// resolution than the window (the render scale): into an offscreen picture that is then
/// stretched over the window with linear filtering, before the interface is drawn on top at the
/// window's own resolution.
class SceneRenderer {
public:
    /// How much the renderer draws: the quality preset in force.
    struct Options {
        /// The window cameras' resolution as a share of the window's, per side (0.25 to 1).
        float renderScale = 1;
        /// The shadow map's size at most (the light may ask for less); 0: no shadows.
        int shadowResolution = 1024;
        /// Objects farther than this (metres, from the camera to their bounds) are not drawn,
        /// and a linear or exponential fog is drawn in to end there; 0: as far as each camera
        /// sees.
        float drawDistance = 0;
        /// Cameras that draw into a texture (a minimap) draw every this many frames, and the
        /// texture shows their last picture in between; 1: every frame.
        int targetInterval = 1;
        /// Shadow edges smoothed over 2 x 2 texels (four depth tests a pixel); off: one test,
        /// hard edges.
        bool softShadows = true;
        /// The lower-resolution picture stretched over the window with linear filtering; off:
        /// each of its pixels as a sharp block (best at a scale of one half).
        bool smoothUpscale = true;
        /// The share of the effects' particles drawn (0 to 1). Only drawing is thinned: the
        /// effects simulate every particle, so how long an effect lasts, and when its object
        /// goes, is the same at every preset and headless.
        float particleShare = 1;
    };

    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds the shaders and buffers. `es`: GLSL ES 3.00 shaders.
    bool init(GpuResources& gpu, bool es, std::string& error);
    void release();
    GLuint instanceBuffer() const { return instanceBuffer_; }

    void setOptions(const Options& options);
    const Options& options() const { return options_; }
    /// The size the window's cameras drew at in the last frame (the window's size scaled).
    glm::ivec2 sceneSize() const { return sceneSize_; }
    /// Whether the last frame drew the world into the window (some camera draws there).
    bool drewWorld() const { return drewWorld_; }

    /// Draws every camera for a window of `screen` pixels. Leaves framebuffer 0 bound. With
    /// `pose`, the camera that the shadows follow (the main one) looks from there.
    void render(Engine& engine, GpuResources& gpu, glm::ivec2 screen, RenderStats& stats,
                const std::optional<ViewPose>& pose = std::nullopt);

private:
    struct Item {
        GpuMesh* mesh = nullptr;
        int part = 0;
        const GpuTexture* texture = nullptr;
        glm::mat4 model{1};
        glm::vec4 color{1};
        glm::vec4 uv{1, 1, 0, 0};
        glm::vec3 center{0};
        float radius = 0;
        /// The box around it in the world.
        glm::vec3 lo{0};
        glm::vec3 hi{0};
        bool receive = true;
        bool cast = true;
        /// Rigid and in the same place for a while: its shadow is kept (see renderShadows).
        bool still = false;
        bool transparent = false;
        /// Drawn with its texture (not the plain white one).
        bool textured = false;
        /// The mesh's and the texture's places among those met this frame, for a batch order
        /// that does not depend on where things sit in memory.
        int meshId = 0;
        int textureId = 0;
        /// A skinned part's joint matrices (its skin's stretch of the palette); null: rigid.
        const glm::mat4* joints = nullptr;
        int jointCount = 0;
    };
    struct Frame {
        std::vector<Camera*> cameras;
        Light* light = nullptr;
        RenderSettings* settings = nullptr;
    };
    struct Pass {
        glm::mat4 view{1};
        glm::mat4 viewProj{1};
        glm::vec3 eye{0};
        /// The view depth of a world point: dot(xyz, point) + w.
        glm::vec4 depthRow{0, 0, 1, 0};
        std::uint64_t serial = 0;
        /// Parts whose nearest point lies deeper than this are left out (0: none): a linear
        /// fog has hidden them wholly in the colour the camera clears to.
        float fogCull = 0;
    };
    /// The scene's fog as the shaders take it, after the draw distance.
    struct Fog {
        unsigned key = 0;
        /// A linear fog's view depth where nothing of the surface's own colour is left.
        float end = 0;
        glm::vec2 range{0};
        glm::vec3 color{0};
        /// For the particles: mode + 1 (0: none), start, end, density.
        glm::vec4 particles{0};
    };
    /// One instanced draw: `count` visible items from `first` on.
    struct Batch {
        std::size_t first = 0;
        std::size_t count = 0;
        float nearest = 0;
        float radius = 0;
    };

    /// The node's world matrix, its ancestors' taken from (and added to) this frame's cache.
    glm::mat4 worldOf(const Node& node);
    void gather(Engine& engine, GpuResources& gpu, Frame& frame);
    void renderShadows(const Frame& frame, Camera* viewer, glm::ivec2 size, RenderStats& stats);
    void drawCamera(const Frame& frame, Camera& camera, GpuResources& gpu, glm::ivec2 size,
                    RenderStats& stats);
    /// Draws the casters that stand still (or those that move) into the bound shadow map;
    /// returns how many.
    int drawShadowCasters(const Pass& pass, bool still, RenderStats& stats);
    void beginShadowPass();
    void clearShadowMap(int size);
    void endShadowPass();
    void drawSurfaces(const Frame& frame, const Pass& pass, RenderStats& stats);
    void writeInstances(RenderStats& stats);
    unsigned variantOf(const Item& item) const;
    LitShaders::Program* useProgram(unsigned key, const Frame& frame, const Pass& pass);
    void setPassUniforms(LitShaders::Program& p, const Frame& frame, const Pass& pass);
    void uploadJoints(GLint location, const Item& item);
    void pointInstances(std::size_t firstInstance);
    struct ShadowMap {
        GLuint fbo = 0;
        GLuint texture = 0;
        int size = 0;
        bool soft = true;
    };
    /// Where the kept map of what stands still looks, and what it holds.
    struct StillShadow {
        int size = 0;
        glm::vec3 direction{0};
        std::uint64_t signature = 0;
        glm::vec2 middle{0};
        float halfSize = 0;
        float nearest = 0;
        float farthest = 0;
        glm::mat4 viewProj{1};
    };
    void ensureShadowMap(ShadowMap& map, int size);
    void releaseShadowMap(ShadowMap& map);
    void ensureSceneTarget(glm::ivec2 size);
    void releaseSceneTarget();
    Fog fogOf(const Frame& frame) const;

    std::unique_ptr<ParticleRenderer> particles_;
    std::unique_ptr<LitShaders> lit_;
    GlShader shadow_;
    GlShader shadowSkinned_;
    GlShader stretch_;
    GLuint emptyVao_ = 0;
    GLint shadowViewProj_ = -1;
    GLint shadowSkinnedViewProj_ = -1;
    GLint shadowSkinnedJoints_ = -1;
    std::vector<float> jointRows_;
    GLuint instanceBuffer_ = 0;
    // The shadows of what stands still, kept; and each frame's copy with what moves added.
    ShadowMap stillShadow_;
    ShadowMap liveShadow_;
    StillShadow still_;
    bool stillValid_ = false;
    int stillCasters_ = 0;
    /// The map the surfaces look up this frame.
    GLuint shadowMap_ = 0;
    bool shadowsReady_ = false;
    glm::mat4 shadowMatrix_{1};
    glm::vec4 shadowFadeRow_{0};
    float shadowNormalOffset_ = 0;
    float shadowStrength_ = 0;
    bool loggedShaderError_ = false;

    Options options_;
    // The window cameras' picture when the render scale is below 1.
    GLuint sceneFbo_ = 0;
    GLuint sceneColor_ = 0;
    GLuint sceneDepth_ = 0;
    glm::ivec2 sceneTargetSize_{0};
    bool sceneSmooth_ = true;
    glm::ivec2 sceneSize_{0};
    bool drewWorld_ = false;
    GLuint drawFbo_ = 0;
    std::uint64_t passSerial_ = 0;
    std::uint64_t frameSerial_ = 0;

    const TypeDesc* meshType_ = nullptr;
    const TypeDesc* cameraType_ = nullptr;
    const TypeDesc* lightType_ = nullptr;
    const TypeDesc* settingsType_ = nullptr;
    std::unordered_set<std::string> knownTargets_;
    const GpuTexture* white_ = nullptr;
    // This frame's viewer and where it looks from when a view override is set.
    const Camera* overridden_ = nullptr;
    glm::vec3 overridePosition_{0};
    glm::quat overrideRotation_{1, 0, 0, 0};

    /// The world matrices of this frame's parent nodes, so that the renderers under one parent
    /// (a building's parts, a car's wheels) walk up the tree once between them.
    std::unordered_map<const Node*, glm::mat4> parentWorlds_;
    std::vector<Item> items_;
    /// Per item, its instance data (the same in every pass).
    std::vector<float> itemData_;
    Fog fog_;
    std::vector<std::uint32_t> visible_;
    std::vector<float> nearest_;
    std::vector<unsigned> keys_;
    std::vector<Batch> batches_;
    std::vector<std::uint32_t> ordered_;
    std::vector<float> instanceData_;
};

}  // namespace platform
