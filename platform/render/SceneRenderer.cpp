#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuResources.h"
#include "platform/render/Light.h"
#include "platform/render/MeshData.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleRenderer.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ShaderSources.h"

namespace platform {
namespace {

// Per instance: model matrix (16 floats), normal matrix columns as three vec4 (the first w holds
// "receives shadows"), colour (4) and texture coordinate transform (4).
constexpr std::size_t kInstanceFloats = 16 + 12 + 4 + 4;
constexpr GLsizei kInstanceStride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
// How far behind the shadowed region the light's view starts, so that tall things outside it
// still throw their shadows in.
constexpr float kShadowPullback = 100;
constexpr glm::vec3 kDefaultAmbient{0.4f, 0.4f, 0.45f};

using Planes = std::array<glm::vec4, 6>;

Planes frustumPlanes(const glm::mat4& m) {
    glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
    glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
    glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
    glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
    Planes p = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (glm::vec4& plane : p) {
        float len = glm::length(glm::vec3(plane));
        if (len > 0) {
            plane /= len;
        }
    }
    return p;
}

// Where a skinned mesh can reach in its pose: each joint carries the rest bounds with it, and a
// vertex pulled by several joints stays among where they would take it, so the sphere around
// all the moved copies holds every vertex.
void skinnedBounds(const glm::mat4* palette, std::uint32_t count, glm::vec3& center,
                   float& radius) {
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (std::uint32_t i = 0; i < count; ++i) {
        const glm::mat4& m = palette[i];
        float scale = std::max({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                glm::length(glm::vec3(m[2]))});
        glm::vec3 c(m * glm::vec4(center, 1));
        lo = glm::min(lo, c - glm::vec3(radius * scale));
        hi = glm::max(hi, c + glm::vec3(radius * scale));
    }
    if (count > 0) {
        center = (lo + hi) * 0.5f;
        radius = glm::length(hi - lo) * 0.5f;
    }
}

bool sphereVisible(const Planes& planes, const glm::vec3& center, float radius) {
    for (const glm::vec4& p : planes) {
        if (glm::dot(glm::vec3(p), center) + p.w < -radius) {
            return false;
        }
    }
    return true;
}

}  // namespace

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

SceneRenderer::LitUniforms SceneRenderer::litUniforms(GlShader& shader) {
    return LitUniforms{shader.uniform("uViewProj"),
                       shader.uniform("uShadowMatrix"),
                       shader.uniform("uShadowNormalOffset"),
                       shader.uniform("uFlipV"),
                       shader.uniform("uTexture"),
                       shader.uniform("uShadowMap"),
                       shader.uniform("uPartColor"),
                       shader.uniform("uAlphaCutoff"),
                       shader.uniform("uLightDirection"),
                       shader.uniform("uLightColor"),
                       shader.uniform("uAmbient"),
                       shader.uniform("uShadowStrength"),
                       shader.uniform("uCameraPosition"),
                       shader.uniform("uFogColor"),
                       shader.uniform("uFog"),
                       shader.uniform("uJointRows")};
}

bool SceneRenderer::init(GpuResources& gpu, bool es, std::string& error) {
    const std::string skinnedLit =
        std::string(ShaderSources::kSkinned) + std::string(ShaderSources::kLitVertex);
    const std::string skinnedShadow =
        std::string(ShaderSources::kSkinned) + std::string(ShaderSources::kShadowVertex);
    if (!lit_.build("lit", ShaderSources::kLitVertex, ShaderSources::kLitFragment, es, error) ||
        !shadow_.build("shadow", ShaderSources::kShadowVertex, ShaderSources::kShadowFragment, es,
                       error) ||
        !litSkinned_.build("lit skinned", skinnedLit, ShaderSources::kLitFragment, es, error) ||
        !shadowSkinned_.build("shadow skinned", skinnedShadow, ShaderSources::kShadowFragment, es,
                              error)) {
        return false;
    }
    particles_ = std::make_unique<ParticleRenderer>();
    if (!particles_->init(es, error)) {
        return false;
    }
    litU_ = litUniforms(lit_);
    litSkinnedU_ = litUniforms(litSkinned_);
    shadowViewProj_ = shadow_.uniform("uLightViewProj");
    shadowSkinnedViewProj_ = shadowSkinned_.uniform("uLightViewProj");
    shadowSkinnedJoints_ = shadowSkinned_.uniform("uJointRows");
    glGenBuffers(1, &instanceBuffer_);
    gpu.init(instanceBuffer_);
    glGenFramebuffers(1, &shadowFbo_);
    ensureShadowMap(1);

    TypeRegistry& types = TypeRegistry::instance();
    meshType_ = &types.of<MeshRenderer>();
    cameraType_ = &types.of<Camera>();
    lightType_ = &types.of<Light>();
    settingsType_ = &types.of<RenderSettings>();
    return true;
}

void SceneRenderer::release() {
    if (particles_) {
        particles_->release();
    }
    lit_.release();
    shadow_.release();
    litSkinned_.release();
    shadowSkinned_.release();
    if (instanceBuffer_ != 0) {
        glDeleteBuffers(1, &instanceBuffer_);
        instanceBuffer_ = 0;
    }
    if (shadowFbo_ != 0) {
        glDeleteFramebuffers(1, &shadowFbo_);
        shadowFbo_ = 0;
    }
    if (shadowMap_ != 0) {
        glDeleteTextures(1, &shadowMap_);
        shadowMap_ = 0;
    }
    shadowSize_ = 0;
}

void SceneRenderer::ensureShadowMap(int size) {
    if (shadowMap_ != 0 && shadowSize_ == size) {
        return;
    }
    if (shadowMap_ == 0) {
        glGenTextures(1, &shadowMap_);
    }
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    // Linear filtering of a compared depth texture gives a 2 x 2 soft edge for free.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize_ = size;
}

void SceneRenderer::gather(Engine& engine, GpuResources& gpu, Frame& frame) {
    items_.clear();
    anySkinned_ = false;
    const GpuTexture* white = &gpu.white();
    for (Component* c : engine.world().components()) {
        if (c == nullptr) {
            continue;
        }
        const TypeDesc* type = &c->typeDesc();
        if (type == cameraType_) {
            auto* camera = static_cast<Camera*>(c);
            if (!camera->targetTexture.empty() &&
                knownTargets_.insert(camera->targetTexture).second) {
                // Seen even while disabled, so an image naming it never hunts for a file.
                gpu.target(camera->targetTexture, camera->targetWidth, camera->targetHeight);
            }
            if (camera->isActiveAndEnabled()) {
                frame.cameras.push_back(camera);
            }
            continue;
        }
        if (type == lightType_) {
            if (frame.light == nullptr && c->isActiveAndEnabled()) {
                frame.light = static_cast<Light*>(c);
            }
            continue;
        }
        if (type == settingsType_) {
            if (frame.settings == nullptr && c->isActiveAndEnabled()) {
                frame.settings = static_cast<RenderSettings*>(c);
            }
            continue;
        }
        if (type != meshType_ || !c->isActiveAndEnabled()) {
            continue;
        }
        auto* r = static_cast<MeshRenderer*>(c);
        GpuMesh* mesh = gpu.mesh(r->mesh);
        if (mesh == nullptr) {
            continue;
        }
        glm::mat4 model = r->node().worldMatrix();
        const std::string& textureName = r->effectiveTexture();
        const GpuTexture* named = nullptr;
        if (!textureName.empty()) {
            named = gpu.texture(textureName);
            if (named == nullptr) {
                named = white;  // reported once by the assets; the shape still shows
            }
        }
        float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                glm::length(glm::vec3(model[2]))});
        glm::vec3 center = mesh->center;
        float radius = mesh->radius;
        const glm::mat4* palette = nullptr;
        if (mesh->paletteSize > 0) {
            palette = r->jointMatrices.size() == mesh->paletteSize ? r->jointMatrices.data()
                                                                   : mesh->restPalette.data();
            skinnedBounds(palette, mesh->paletteSize, center, radius);
        }
        Item item;
        item.mesh = mesh;
        item.model = model;
        item.uv = r->uvTransform();
        item.center = glm::vec3(model * glm::vec4(center, 1));
        item.radius = radius * scale;
        item.receive = r->receiveShadows;
        item.cast = r->castShadows;
        glm::vec4 color = r->effectiveColor();
        for (std::size_t p = 0; p < mesh->parts.size(); ++p) {
            const GpuMesh::Part& part = mesh->parts[p];
            item.part = static_cast<int>(p);
            item.texture = named != nullptr  ? named
                           : part.image >= 0 ? &mesh->images[static_cast<std::size_t>(part.image)]
                                             : white;
            item.color = color;
            item.transparent = color.w * part.color.w < 0.999f;
            item.joints = nullptr;
            item.jointCount = 0;
            if (palette != nullptr && part.skin >= 0) {
                const GpuMesh::Skin& skin = mesh->skins[static_cast<std::size_t>(part.skin)];
                item.joints = palette + skin.firstJoint;
                item.jointCount = static_cast<int>(skin.jointCount);
                anySkinned_ = true;
            }
            items_.push_back(item);
        }
    }
    std::stable_sort(frame.cameras.begin(), frame.cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void SceneRenderer::render(Engine& engine, GpuResources& gpu, glm::ivec2 screen, RenderStats& stats,
                           const std::optional<ViewPose>& pose) {
    if (screen.x <= 0 || screen.y <= 0) {
        return;
    }
    Frame frame;
    gather(engine, gpu, frame);
    particles_->prepare(engine);

    // The first camera that draws into the window; shadows are fitted to its view.
    Camera* viewer = nullptr;
    for (Camera* c : frame.cameras) {
        if (c->targetTexture.empty()) {
            viewer = c;
            break;
        }
    }
    if (Camera* main = Camera::main(); main != nullptr && main->targetTexture.empty()) {
        viewer = main;
    }
    overridden_ = pose ? viewer : nullptr;
    if (pose) {
        overridePosition_ = pose->position;
        overrideRotation_ = glm::normalize(pose->rotation);
    }
    renderShadows(frame, viewer, screen, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bool covered = false;
    for (Camera* c : frame.cameras) {
        if (c->targetTexture.empty()) {
            glm::ivec4 r = c->pixelRect(screen);
            covered = c->clearFlags == CameraClear::SolidColor && r.x == 0 && r.y == 0 &&
                      r.z == screen.x && r.w == screen.y;
            break;
        }
    }
    if (!covered) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, screen.x, screen.y);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats.clearedScreen = true;
    }
    for (Camera* c : frame.cameras) {
        drawCamera(frame, *c, gpu, screen, stats);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glViewport(0, 0, screen.x, screen.y);
}

void SceneRenderer::renderShadows(const Frame& frame, Camera* viewer, glm::ivec2 screen,
                                  RenderStats& stats) {
    shadowsReady_ = false;
    shadowStrength_ = 0;
    const Light* light = frame.light;
    if (light == nullptr || !light->shadows || light->shadowStrength <= 0 || viewer == nullptr ||
        !(light->shadowDistance > 0)) {
        return;
    }
    ensureShadowMap(std::clamp(light->shadowResolution, 256, 4096));

    // The part of the viewer's view that gets shadows, wrapped in a sphere: its size does not
    // change as the camera turns, so the shadow map's texels stay put.
    glm::ivec4 rect = viewer->pixelRect(screen);
    float aspect = static_cast<float>(rect.z) / static_cast<float>(rect.w);
    float nearD = std::max(viewer->nearClip, 0.01f);
    float farD = std::max(std::min(viewer->farClip, light->shadowDistance), nearD + 0.01f);
    glm::vec3 eye = viewer == overridden_ ? overridePosition_ : viewer->node().position();
    glm::quat rot = viewer == overridden_ ? overrideRotation_ : viewer->node().rotation();
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 8; ++i) {
        float d = (i & 4) ? farD : nearD;
        float hh =
            viewer->orthographic
                ? viewer->orthographicSize
                : d * std::tan(glm::radians(std::clamp(viewer->fieldOfView, 0.1f, 179.0f)) * 0.5f);
        float hw = hh * aspect;
        glm::vec3 local((i & 1) ? hw : -hw, (i & 2) ? hh : -hh, d);
        corners[static_cast<std::size_t>(i)] = eye + rot * local;
    }
    glm::vec3 center(0);
    for (const glm::vec3& c : corners) {
        center += c / 8.0f;
    }
    float radius = 0;
    for (const glm::vec3& c : corners) {
        radius = std::max(radius, glm::length(c - center));
    }
    radius = std::ceil(radius);

    glm::vec3 dir = light->node().forward();
    dir = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, -1, 0);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAt(center - dir * (radius + kShadowPullback), center, up);
    glm::mat4 proj =
        glm::ortho(-radius, radius, -radius, radius, 0.0f, 2 * radius + kShadowPullback);
    // Snap the map to whole texels so its edges do not crawl as the camera moves.
    glm::vec4 origin = proj * view * glm::vec4(0, 0, 0, 1);
    float half = static_cast<float>(shadowSize_) * 0.5f;
    glm::vec2 texel = glm::vec2(origin) * half;
    glm::vec2 snapped = glm::round(texel);
    proj[3][0] += (snapped.x - texel.x) / half;
    proj[3][1] += (snapped.y - texel.y) / half;

    Pass pass;
    pass.view = view;
    pass.viewProj = proj * view;
    pass.eye = center - dir * (radius + kShadowPullback);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    // Both sides cast, so open shapes (planes, billboards) throw shadows too; the slope-scaled
    // offset keeps lit faces from shadowing themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (anySkinned_) {
        shadowSkinned_.use();
        glUniformMatrix4fv(shadowSkinnedViewProj_, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    }
    shadow_.use();
    glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    drawItems(pass, true, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
    shadowMatrix_ = bias * pass.viewProj;
    shadowNormalOffset_ = std::max(light->shadowBias, 0.0f) + 2 * radius / shadowSize_;
    shadowStrength_ = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    shadowsReady_ = true;
}

void SceneRenderer::drawCamera(const Frame& frame, Camera& camera, GpuResources& gpu,
                               glm::ivec2 screen, RenderStats& stats) {
    RenderTarget* target = nullptr;
    if (!camera.targetTexture.empty()) {
        target = gpu.target(camera.targetTexture, camera.targetWidth, camera.targetHeight);
    }
    glm::ivec4 rect = target ? glm::ivec4(0, 0, target->texture.width, target->texture.height)
                             : camera.pixelRect(screen);
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : 0);
    glViewport(rect.x, rect.y, rect.z, rect.w);
    if (camera.clearFlags != CameraClear::Nothing) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, rect.y, rect.z, rect.w);
        glDepthMask(GL_TRUE);
        GLbitfield bits = GL_DEPTH_BUFFER_BIT;
        if (camera.clearFlags == CameraClear::SolidColor) {
            glm::vec4 c = camera.clearColor;
            glClearColor(c.x, c.y, c.z, c.w);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        glClear(bits);
        glDisable(GL_SCISSOR_TEST);
    }

    Pass pass;
    pass.view = camera.viewMatrix();
    pass.eye = camera.node().position();
    if (&camera == overridden_) {
        glm::mat4 world =
            glm::translate(glm::mat4(1), overridePosition_) * glm::mat4_cast(overrideRotation_);
        pass.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
        pass.eye = overridePosition_;
    }
    pass.viewProj = camera.projectionMatrix(static_cast<float>(rect.z) / rect.w) * pass.view;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view turns our +Z-forward frame into GL's -Z-forward one, a mirror: outward faces
    // arrive clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);

    if (anySkinned_) {
        litSkinned_.use();
        setCameraUniforms(litSkinnedU_, frame, pass);
    }
    lit_.use();
    setCameraUniforms(litU_, frame, pass);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    drawItems(pass, false, stats);
    // Effects come after every mesh: they are see-through and never hide what is behind them.
    glm::vec4 fog(0), fogColor(0);
    fogOf(frame, fog, fogColor);
    particles_->draw({pass.view, pass.viewProj, pass.eye, fog, fogColor}, gpu, stats);
    ++stats.cameras;
}

void SceneRenderer::fogOf(const Frame& frame, glm::vec4& fog, glm::vec4& fogColor) {
    if (frame.settings != nullptr && frame.settings->fog) {
        const RenderSettings& s = *frame.settings;
        fog = glm::vec4(static_cast<float>(s.fogMode) + 1, s.fogStart, s.fogEnd,
                        std::max(s.fogDensity, 0.0f));
        fogColor = s.fogColor;
    }
}

void SceneRenderer::setCameraUniforms(const LitUniforms& u, const Frame& frame, const Pass& pass) {
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    glUniform1f(u.shadowNormalOffset, shadowNormalOffset_);
    glUniform1f(u.shadowStrength, shadowsReady_ ? shadowStrength_ : 0.0f);
    glUniform1i(u.texture, 0);
    glUniform1i(u.shadowMap, 1);
    glm::vec3 lightDir(0, -1, 0), lightColor(0);
    if (frame.light != nullptr) {
        glm::vec3 f = frame.light->node().forward();
        lightDir = glm::length(f) > 0 ? glm::normalize(f) : lightDir;
        lightColor = glm::vec3(frame.light->color) * std::max(frame.light->intensity, 0.0f);
    }
    glUniform3fv(u.lightDirection, 1, glm::value_ptr(lightDir));
    glUniform3fv(u.lightColor, 1, glm::value_ptr(lightColor));
    glm::vec3 ambient = frame.settings ? glm::vec3(frame.settings->ambientColor) : kDefaultAmbient;
    glUniform3fv(u.ambient, 1, glm::value_ptr(ambient));
    glUniform3fv(u.cameraPosition, 1, glm::value_ptr(pass.eye));
    glm::vec4 fog(0), fogColor(0);
    fogOf(frame, fog, fogColor);
    glUniform4fv(u.fog, 1, glm::value_ptr(fog));
    glUniform4fv(u.fogColor, 1, glm::value_ptr(fogColor));
}

void SceneRenderer::pointInstances(std::size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::uintptr_t base = firstInstance * static_cast<std::size_t>(kInstanceStride);
    for (GLuint i = 0; i < GpuMesh::kInstanceAttributes; ++i) {
        glVertexAttribPointer(GpuMesh::kFirstInstanceAttribute + i, 4, GL_FLOAT, GL_FALSE,
                              kInstanceStride,
                              reinterpret_cast<void*>(base + i * 4 * sizeof(float)));
    }
}

void SceneRenderer::drawItems(const Pass& pass, bool shadowPass, RenderStats& stats) {
    const Planes planes = frustumPlanes(pass.viewProj);
    visible_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (shadowPass && (!it.cast || it.transparent)) {
            continue;
        }
        if (!sphereVisible(planes, it.center, it.radius)) {
            if (!shadowPass) {
                ++stats.culled;
            }
            continue;
        }
        visible_.push_back(i);
    }
    if (visible_.empty()) {
        return;
    }
    auto firstTransparent = std::stable_partition(
        visible_.begin(), visible_.end(), [&](std::uint32_t i) { return !items_[i].transparent; });
    // Skinned parts last: each is a draw of its own.
    std::sort(visible_.begin(), firstTransparent, [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        const bool xs = x.joints != nullptr, ys = y.joints != nullptr;
        return std::tie(xs, x.mesh, x.part, x.texture) < std::tie(ys, y.mesh, y.part, y.texture);
    });
    // See-through parts blend over what is behind them, so the farthest go first.
    std::sort(firstTransparent, visible_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return glm::dot(items_[a].center - pass.eye, items_[a].center - pass.eye) >
               glm::dot(items_[b].center - pass.eye, items_[b].center - pass.eye);
    });
    const std::size_t opaqueCount = static_cast<std::size_t>(firstTransparent - visible_.begin());

    instanceData_.resize(visible_.size() * kInstanceFloats);
    float* out = instanceData_.data();
    for (std::uint32_t index : visible_) {
        const Item& it = items_[index];
        std::copy_n(glm::value_ptr(it.model), 16, out);
        glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(it.model)));
        for (int c = 0; c < 3; ++c) {
            out[16 + c * 4 + 0] = normal[c][0];
            out[16 + c * 4 + 1] = normal[c][1];
            out[16 + c * 4 + 2] = normal[c][2];
            out[16 + c * 4 + 3] = 0;
        }
        out[16 + 3] = it.receive ? 1.0f : 0.0f;
        std::copy_n(glm::value_ptr(it.color), 4, out + 28);
        std::copy_n(glm::value_ptr(it.uv), 4, out + 32);
        out += kInstanceFloats;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);

    const GpuMesh* boundMesh = nullptr;
    const GpuTexture* boundTexture = nullptr;
    bool blending = false;
    bool skinnedProgram = false;
    const LitUniforms* lit = &litU_;
    std::size_t i = 0;
    while (i < visible_.size()) {
        const Item& first = items_[visible_[i]];
        // Shadows need only the shape, so parts of one mesh batch together there. A skinned part
        // brings its own joints, so it is drawn alone.
        std::size_t end = i + 1;
        while (first.joints == nullptr && end < visible_.size() &&
               (i < opaqueCount) == (end < opaqueCount)) {
            const Item& next = items_[visible_[end]];
            bool same = next.mesh == first.mesh && next.part == first.part &&
                        next.joints == nullptr && (shadowPass || next.texture == first.texture);
            if (!same) {
                break;
            }
            ++end;
        }
        const bool skinned = first.joints != nullptr;
        if (skinned != skinnedProgram) {
            (shadowPass ? (skinned ? shadowSkinned_ : shadow_) : (skinned ? litSkinned_ : lit_))
                .use();
            lit = skinned ? &litSkinnedU_ : &litU_;
            skinnedProgram = skinned;
        }
        if (skinned) {
            uploadJoints(shadowPass ? shadowSkinnedJoints_ : litSkinnedU_.jointRows, first);
        }
        if (!shadowPass && i >= opaqueCount && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        const GpuMesh& shape = shadowPass ? first.mesh->shadowShape() : *first.mesh;
        if (&shape != boundMesh) {
            glBindVertexArray(shape.vao);
            boundMesh = &shape;
        }
        pointInstances(i);
        // A stand-in for the shadows has a single part.
        const GpuMesh::Part& part =
            shape.parts[std::min(static_cast<std::size_t>(first.part), shape.parts.size() - 1)];
        if (!shadowPass) {
            if (first.texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, first.texture->id);
                boundTexture = first.texture;
            }
            glUniform4fv(lit->partColor, 1, glm::value_ptr(part.color));
            glUniform1f(lit->alphaCutoff, first.transparent       ? 0.004f
                                          : first.texture->cutout ? 0.5f
                                                                  : -1.0f);
            glUniform1f(lit->flipV, first.texture->flipV ? 1.0f : 0.0f);
        }
        glDrawElementsInstanced(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(part.indexOffset),
                                static_cast<GLsizei>(end - i));
        if (shadowPass) {
            ++stats.shadowDrawCalls;
            stats.shadowCasters += static_cast<int>(end - i);
        } else {
            ++stats.drawCalls;
            stats.instances += static_cast<int>(end - i);
        }
        i = end;
    }
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    if (skinnedProgram) {
        (shadowPass ? shadow_ : lit_).use();
    }
}

void SceneRenderer::uploadJoints(GLint location, const Item& item) {
    static_assert(ShaderSources::kMaxJoints == static_cast<int>(MeshData::kMaxJoints));
    const int count = std::min(item.jointCount, ShaderSources::kMaxJoints);
    jointRows_.resize(static_cast<std::size_t>(count) * 12);
    float* out = jointRows_.data();
    for (int j = 0; j < count; ++j) {
        const glm::mat4& m = item.joints[j];
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 4; ++col) {
                *out++ = m[col][row];
            }
        }
    }
    glUniform4fv(location, count * 3, jointRows_.data());
}

}  // namespace platform
