#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/GlShader.h"
#include "platform/render/GpuResources.h"
#include "platform/render/RenderStats.h"

namespace platform {

class EffectsModule;
class Engine;
class ParticleEmitter;

/// Draws the particles of every running effect as camera-facing quads, after a camera's
/// meshes: depth tested against them but writing no depth, effects farthest first, one
/// instanced draw per run of neighbouring effects that share a texture, a blend and a sheet
/// layout. Particles that are fully faded or have shrunk to nothing are left out, so a fading
/// cloud costs no fill. See-through and additive particles share one premultiplied blend.
class ParticleRenderer {
public:
    /// What a camera pass tells the particles: its matrices, its eye and the scene's fog
    /// (as the lit shader reads it).
    struct View {
        glm::mat4 view{1};
        glm::mat4 viewProj{1};
        glm::vec3 eye{0};
        glm::vec4 fog{0};
        glm::vec4 fogColor{0};
    };

    ParticleRenderer() = default;
    ~ParticleRenderer();
    ParticleRenderer(const ParticleRenderer&) = delete;
    ParticleRenderer& operator=(const ParticleRenderer&) = delete;

    /// Builds the shader, the quad and the fallback soft dot in the current context.
    bool init(bool es, std::string& error);
    void release();

    /// Finds this frame's effects; once a frame, before the cameras draw.
    void prepare(Engine& engine);
    /// Draws them for one camera, whose framebuffer and viewport are bound.
    void draw(const View& view, GpuResources& gpu, RenderStats& stats);
    /// The share of particles drawn (0 to 1): each particle is in or out for its whole life.
    void setShare(float share) { share_ = share; }

private:
    float share_ = 1;
    struct Instance {
        float center[3];
        float size;
        float stretch[3];
        float turn;
        std::uint8_t color[4];
        std::uint8_t tile[4];
    };
    struct Visible {
        const ParticleEmitter* emitter;
        const GpuTexture* texture;
        float distance2;
        std::uint32_t order;
    };
    struct Batch {
        const GpuTexture* texture;
        bool additive;
        glm::vec2 sheet;
        std::size_t first;
        std::size_t count;
    };

    void write(const ParticleEmitter& emitter);

    GlShader shader_;
    struct Uniforms {
        GLint viewProj, cameraRight, cameraUp, cameraForward, cameraPosition, sheet, fog, fogColor,
            texture, additive;
    } u_{};
    GLuint vao_ = 0;
    GLuint quad_ = 0;
    GLuint instanceBuffer_ = 0;
    GLuint sampler_ = 0;
    GpuTexture dot_;
    const EffectsModule* effects_ = nullptr;
    std::vector<Visible> visible_;
    std::vector<Batch> batches_;
    std::vector<Instance> instances_;
};

}  // namespace platform
