#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/render/GlShader.h"
#include "platform/render/RenderStats.h"
#include "platform/render/ViewPose.h"

namespace platform {

class Camera;
class Engine;
class GpuResources;
class Light;
class ParticleRenderer;
class RenderSettings;
class TypeDesc;
struct GpuMesh;
struct GpuTexture;

/// Draws the world through every enabled camera, lowest depth first: a shadow map from the one
/// directional light, then each camera's view with the opaque parts batched by mesh and texture
/// (one instanced draw per batch) and the see-through parts after them, farthest first, then
/// the particles of the running effects. Skinned parts are drawn one by one with their joint
/// matrices (shadows included).
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Builds the shaders and buffers. `es`: GLSL ES 3.00 shaders.
    bool init(GpuResources& gpu, bool es, std::string& error);
    void release();
    GLuint instanceBuffer() const { return instanceBuffer_; }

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
        bool receive = true;
        bool cast = true;
        bool transparent = false;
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
    };

    void gather(Engine& engine, GpuResources& gpu, Frame& frame);
    void renderShadows(const Frame& frame, Camera* viewer, glm::ivec2 screen, RenderStats& stats);
    void drawCamera(const Frame& frame, Camera& camera, GpuResources& gpu, glm::ivec2 screen,
                    RenderStats& stats);
    struct LitUniforms {
        GLint viewProj, shadowMatrix, shadowNormalOffset, flipV, texture, shadowMap, partColor,
            alphaCutoff, lightDirection, lightColor, ambient, shadowStrength, cameraPosition,
            fogColor, fog, jointRows;
    };

    void drawItems(const Pass& pass, bool shadowPass, RenderStats& stats);
    static LitUniforms litUniforms(GlShader& shader);
    void setCameraUniforms(const LitUniforms& u, const Frame& frame, const Pass& pass);
    /// The fog uniforms of the frame's render settings (all zero without fog).
    static void fogOf(const Frame& frame, glm::vec4& fog, glm::vec4& fogColor);
    void uploadJoints(GLint location, const Item& item);
    void pointInstances(std::size_t firstInstance);
    void ensureShadowMap(int size);

    std::unique_ptr<ParticleRenderer> particles_;
    GlShader lit_;
    GlShader shadow_;
    // The same two with skinning, used only for skinned parts.
    GlShader litSkinned_;
    GlShader shadowSkinned_;
    LitUniforms litU_{};
    LitUniforms litSkinnedU_{};
    GLint shadowViewProj_ = -1;
    GLint shadowSkinnedViewProj_ = -1;
    GLint shadowSkinnedJoints_ = -1;
    bool anySkinned_ = false;
    std::vector<float> jointRows_;
    GLuint instanceBuffer_ = 0;
    GLuint shadowFbo_ = 0;
    GLuint shadowMap_ = 0;
    int shadowSize_ = 0;
    bool shadowsReady_ = false;
    glm::mat4 shadowMatrix_{1};
    float shadowNormalOffset_ = 0;
    float shadowStrength_ = 0;

    const TypeDesc* meshType_ = nullptr;
    const TypeDesc* cameraType_ = nullptr;
    const TypeDesc* lightType_ = nullptr;
    const TypeDesc* settingsType_ = nullptr;
    std::unordered_set<std::string> knownTargets_;
    // This frame's viewer and where it looks from when a view override is set.
    const Camera* overridden_ = nullptr;
    glm::vec3 overridePosition_{0};
    glm::quat overrideRotation_{1, 0, 0, 0};

    std::vector<Item> items_;
    std::vector<std::uint32_t> visible_;
    std::vector<float> instanceData_;
};

}  // namespace platform
