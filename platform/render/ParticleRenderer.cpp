/*
 * Draws the particles of all emitters as instanced quads, blended over the scene. init() makes the
 * GL objects, prepare() fetches the effects module, and draw() then handles one view: it drops
 * emitters out of view, sorts the rest, has write() append their particles to one instance array,
 * joins neighbouring emitters with equal state into batches and issues one draw per batch. Sorting
 * is per emitter; particles within one keep their pool order. Without GL objects or an effects
 * module, draw() does nothing.
 */
#include "platform/render/ParticleRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/fx/EffectsModule.h"
#include "platform/fx/ParticleEmitter.h"
#include "platform/render/ShaderSources.h"

namespace platform {
namespace {

constexpr GLsizei kDotSize = 32;

std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

using Planes = std::array<glm::vec4, 6>;

// The view's six clipping planes, normalised, from its view-projection matrix.
Planes viewPlanes(const glm::mat4& m) {
    // glm stores columns, so m[column][row] gathers the rows. A point is inside when x, y and z
    // lie between -w and w in clip space; each plane is therefore the fourth row plus or minus
    // another, positive on the inside.
    const glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Planes planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& p : planes) {
        // With unit normals the plane equation yields true distances, which sphereInView()
        // compares with a radius. A zero normal is left alone to avoid dividing by zero.
        float len = glm::length(glm::vec3(p));
        p = len > 0 ? p / len : p;
    }
    return planes;
}

// Tests each plane alone: a centre 1.5 outside a plane stays with radius 2 and goes with radius 1.
// A sphere near a corner may pass though unseen, but one that touches the view is not dropped.
bool sphereInView(const Planes& planes, const glm::vec3& c, float r) {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), c) + p.w < -r) {
            return false;
        }
    }
    return true;
}

}  // namespace

ParticleRenderer::~ParticleRenderer() = default;

bool ParticleRenderer::init(bool es, std::string& error) {
    if (!shader_.build("particles", ShaderSources::kParticleVertex,
                       ShaderSources::kParticleFragment, es, error)) {
        return false;
    }
    u_ = Uniforms{shader_.uniform("uViewProj"),
                  shader_.uniform("uCameraRight"),
                  shader_.uniform("uCameraUp"),
                  shader_.uniform("uCameraForward"),
                  shader_.uniform("uCameraPosition"),
                  shader_.uniform("uSheet"),
                  shader_.uniform("uFog"),
                  shader_.uniform("uFogColor"),
                  shader_.uniform("uTexture"),
                  shader_.uniform("uAdditive")};

    const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &quad_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &instanceBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Attributes 1 to 4 advance once per instance, not per corner. Their pointers are set in
    // draw(), since they change with each batch.
    for (GLuint a = 1; a <= 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);

    // The picture of an effect whose texture is missing or not named: a soft round dot.
    std::vector<std::uint8_t> dot(static_cast<std::size_t>(kDotSize * kDotSize * 4));
    for (int y = 0; y < kDotSize; ++y) {
        for (int x = 0; x < kDotSize; ++x) {
            // Texel centres are mapped to -1..1, so x = 0 gives -0.96875. Alpha falls from the
            // middle to zero at radius 1 along a smoothstep curve: the four middle texels get 254
            // and the corners 0.
            float dx = (x + 0.5f) / kDotSize * 2 - 1, dy = (y + 0.5f) / kDotSize * 2 - 1;
            float fall = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
            std::uint8_t* p = &dot[static_cast<std::size_t>((y * kDotSize + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = toByte(fall * fall * (3 - 2 * fall));
        }
    }
    glGenTextures(1, &dot_.id);
    glBindTexture(GL_TEXTURE_2D, dot_.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kDotSize, kDotSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 dot.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    dot_.width = dot_.height = kDotSize;

    // Particles are soft, small on screen and many deep: one mip level a fetch is plenty, and
    // a software rasteriser pays for every texel of the second.
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void ParticleRenderer::release() {
    shader_.release();
    // Names are zeroed once deleted, so a second release() skips them and draw() returns early
    // until init() runs again.
    if (vao_ != 0) {
        glDeleteVertexArrays(1, &vao_);
        glDeleteBuffers(1, &quad_);
        glDeleteBuffers(1, &instanceBuffer_);
        vao_ = quad_ = instanceBuffer_ = 0;
    }
    if (dot_.id != 0) {
        glDeleteTextures(1, &dot_.id);
        dot_ = GpuTexture{};
    }
    if (sampler_ != 0) {
        glDeleteSamplers(1, &sampler_);
        sampler_ = 0;
    }
    effects_ = nullptr;
}

void ParticleRenderer::prepare(Engine& engine) {
    effects_ = engine.module<EffectsModule>();
}

void ParticleRenderer::draw(const View& view, GpuResources& gpu, RenderStats& stats) {
    if (effects_ == nullptr || vao_ == 0) {
        return;
    }
    visible_.clear();
    const Planes planes = viewPlanes(view.viewProj);
    std::uint32_t order = 0;
    for (const ParticleEmitter* e : effects_->emitters()) {
        const ParticleSimulation& sim = e->simulation();
        // Counted before any skip, so the number is the emitter's place in the list, whichever
        // others are hidden.
        ++order;
        if (sim.count() == 0 || !sim.pool().motion) {
            continue;
        }
        glm::vec3 lo = sim.boundsMin(), hi = sim.boundsMax();
        glm::vec3 center = (lo + hi) * 0.5f;
        // Half the box diagonal, widened by the largest size and by the starting speed times the
        // stretch: diagonal 4, size 1, speeds 2 to 5 and stretch 0.2 give 2 + 1 + 1 = 4.
        float radius = glm::length(hi - lo) * 0.5f + sim.maxSize() +
                       std::max(std::abs(e->startSpeed.x), std::abs(e->startSpeed.y)) *
                           std::max(e->velocityStretch, 0.0f);
        if (e->simulationSpace == SimulationSpace::Local) {
            glm::mat4 m = e->node().worldMatrix();
            center = glm::vec3(m * glm::vec4(center, 1));
            // The lengths of the matrix columns are the axis scales, and the largest one scales
            // the radius: 4 under scale (1, 3, 2) becomes 12.
            radius *= std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                glm::length(glm::vec3(m[2]))});
        }
        // A NaN radius would pass sphereInView(), as comparisons with NaN are false, so it is
        // caught first.
        if (!std::isfinite(radius) || !sphereInView(planes, center, radius)) {
            continue;
        }
        const GpuTexture* texture = nullptr;
        if (!e->texture.empty()) {
            texture = gpu.texture(e->texture);
        }
        glm::vec3 d = center - view.eye;
        // Squared distances sort like the distances themselves. The emitter and texture pointers
        // must stay valid until the last batch is drawn.
        visible_.push_back({e, texture ? texture : &dot_, glm::dot(d, d), order});
    }
    if (visible_.empty()) {
        return;
    }
    // Farthest first, so nearer smoke covers farther fire; ties keep the emitters' order.
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) {
        return a.distance2 != b.distance2 ? a.distance2 > b.distance2 : a.order < b.order;
    });

    instances_.clear();
    batches_.clear();
    for (const Visible& v : visible_) {
        const ParticleEmitter& e = *v.emitter;
        std::size_t first = instances_.size();
        write(e);
        std::size_t count = instances_.size() - first;
        if (count == 0) {
            continue;
        }
        bool additive = e.blending == ParticleBlend::Additive;
        // Whole tiles, 1 to 16 each way: (0, 4.7) becomes (1, 4).
        glm::vec2 sheet = glm::clamp(glm::floor(e.textureSheet), glm::vec2(1), glm::vec2(16));
        if (!batches_.empty()) {
            Batch& last = batches_.back();
            // Only the previous batch is tried, because joining across another would break the
            // back-to-front order: emitters with states A, A, B, A make three batches. Instances
            // were appended in the same order, so raising the count is enough.
            if (last.texture == v.texture && last.additive == additive && last.sheet == sheet) {
                last.count += count;
                continue;
            }
        }
        batches_.push_back({v.texture, additive, sheet, first, count});
    }
    if (instances_.empty()) {
        return;
    }

    glBindVertexArray(vao_);
    // This buffer must stay bound through the batch loop: glVertexAttribPointer takes its source
    // from the bound array buffer.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)),
                 instances_.data(), GL_STREAM_DRAW);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are tested against the scene's depth but write none, so they do not cut into one
    // another; solid objects have to be drawn before them.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // One blend function serves both modes, so they can alternate without a state change: source
    // alpha 0 adds the colour, alpha 1 replaces what lies behind. The mode reaches the shader
    // through uAdditive.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    shader_.use();
    const glm::mat4& m = view.view;
    // The rows of the view matrix's rotation are the camera's axes in world space; the camera
    // looks down its negative z, hence the minus for forward.
    glm::vec3 right(m[0][0], m[1][0], m[2][0]);
    glm::vec3 up(m[0][1], m[1][1], m[2][1]);
    glm::vec3 forward = -glm::vec3(m[0][2], m[1][2], m[2][2]);
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniform3fv(u_.cameraRight, 1, glm::value_ptr(right));
    glUniform3fv(u_.cameraUp, 1, glm::value_ptr(up));
    glUniform3fv(u_.cameraForward, 1, glm::value_ptr(forward));
    glUniform3fv(u_.cameraPosition, 1, glm::value_ptr(view.eye));
    glUniform4fv(u_.fog, 1, glm::value_ptr(view.fog));
    glUniform3fv(u_.fogColor, 1, glm::value_ptr(glm::vec3(view.fogColor)));
    glUniform1i(u_.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, sampler_);

    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    for (const Batch& b : batches_) {
        const std::uintptr_t base = b.first * sizeof(Instance);
        // Reads four floats from center on, so size must directly follow center in Instance, just
        // as turn must follow stretch.
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, center)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, stretch)));
        glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(Instance, tile)));
        glBindTexture(GL_TEXTURE_2D, b.texture->id);
        glUniform2f(u_.sheet, b.sheet.x, b.sheet.y);
        glUniform1f(u_.additive, b.additive ? 1.0f : 0.0f);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        ++stats.particleDrawCalls;
        stats.particles += static_cast<int>(b.count);
    }

    // Unbinding the sampler gives unit 0 back to each texture's own filtering; the lines below
    // undo the blend, depth mask and culling changes.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

namespace {

// Where a particle's lifetime falls in 0..1, spread evenly over nearby lifetimes.
float lifeShare(float life) {
    std::uint32_t bits = 0;
    // Takes the float's bits as an integer to mix them. Xor-shifts and odd multipliers lose
    // nothing, so different lifetimes stay different up to the last line.
    std::memcpy(&bits, &life, sizeof bits);
    bits ^= bits >> 16;
    bits *= 0x7feb352du;
    bits ^= bits >> 15;
    bits *= 0x846ca68bu;
    bits ^= bits >> 16;
    // The top 24 bits fit a float exactly, and dividing by 2^24 (16777216) keeps the result below
    // 1.
    return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f);
}

}  // namespace

// Appends to instances_ without clearing it; draw() clears it once per view and learns this
// emitter's count from how far the array grew.
void ParticleRenderer::write(const ParticleEmitter& e) {
    const ParticleSimulation& sim = e.simulation();
    const ParticlePool& p = sim.pool();
    const ParticleCurves& curves = sim.curves();
    const bool local = e.simulationSpace == SimulationSpace::Local;
    const glm::mat4 m = local ? e.node().worldMatrix() : glm::mat4(1);
    const glm::mat3 turn(m);
    const glm::vec4 tint = glm::clamp(e.startColor, glm::vec4(0), glm::vec4(1));
    const float stretch = std::max(e.velocityStretch, 0.0f);
    for (std::size_t i = 0; i < p.count; ++i) {
        // Age 0.5 of life 2 gives 0.25; a life of 0 counts as over instead of dividing by zero.
        float t = p.life[i] > 0 ? p.age[i] / p.life[i] : 1.0f;
        glm::vec4 c = curves.color(t) * tint;
        float size = p.size[i] * curves.size(t);
        // Invisible particles cost fill all the same; leave them out.
        if (c.w < 1.0f / 255.0f || size <= 1e-4f) {
            continue;
        }
        // A particle's lifetime is drawn at random at its birth and never changes: hashed, it
        // keeps a particle in or out of the drawn share for as long as it lives.
        if (share_ < 1 && lifeShare(p.life[i]) >= share_) {
            // With share_ at 0.25 a hash of 0.1 is drawn and 0.6 is not; raising the share only
            // adds particles to those already drawn.
            continue;
        }
        glm::vec3 pos(p.px[i], p.py[i], p.pz[i]);
        glm::vec3 streak = glm::vec3(p.vx[i], p.vy[i], p.vz[i]) * stretch;
        if (local) {
            pos = glm::vec3(m * glm::vec4(pos, 1));
            // The 3x3 part turns and scales the streak without the node's translation, which must
            // not affect a direction.
            streak = turn * streak;
        }
        Instance& out = instances_.emplace_back();
        out.center[0] = pos.x;
        out.center[1] = pos.y;
        out.center[2] = pos.z;
        out.size = size;
        out.stretch[0] = streak.x;
        out.stretch[1] = streak.y;
        out.stretch[2] = streak.z;
        out.turn = p.rotation[i];
        out.color[0] = toByte(c.x);
        out.color[1] = toByte(c.y);
        out.color[2] = toByte(c.z);
        out.color[3] = toByte(c.w);
        out.tile[0] = p.tile[i];
        out.tile[1] = out.tile[2] = out.tile[3] = 0;
    }
}

}  // namespace platform
