#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/CpuClock.h"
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

// Per instance: model matrix (16 floats), normal matrix columns as three vec4, colour (4) and
// texture coordinate transform (4).
constexpr std::size_t kInstanceFloats = 16 + 12 + 4 + 4;
constexpr GLsizei kInstanceStride = static_cast<GLsizei>(kInstanceFloats * sizeof(float));
// How far behind the shadowed region the light's view starts, so that tall things outside it
// still throw their shadows in.
constexpr float kShadowPullback = 100;
// The last share of the shadow distance, over which shadows fade out instead of ending at a
// line.
constexpr float kShadowFadeShare = 0.15f;
// How much larger than needed the kept shadow window (and the map) is, and how much larger it
// may be (a view that has narrowed) before it is fitted again; how far before and beyond the
// depths needed it reaches.
constexpr float kShadowMargin = 1.25f;
constexpr float kShadowRefit = kShadowMargin * 1.5f;
constexpr float kShadowDepthSlack = 30;
// Frames a caster must keep its place before its shadow is kept with what stands still.
constexpr std::uint32_t kStillFrames = 30;
constexpr glm::vec3 kDefaultAmbient{0.4f, 0.4f, 0.45f};
constexpr float kLog2e = 1.44269504f;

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

// Whether a box can show through the planes: the sphere test first (cheap, and enough for most
// parts), then the box's corner farthest along each plane's normal, which drops the tall and
// long parts (a building, a road) whose sphere reaches into the view while the box does not.
bool boxVisible(const Planes& planes, const glm::vec3& center, float radius, const glm::vec3& lo,
                const glm::vec3& hi) {
    for (const glm::vec4& p : planes) {
        const float d = glm::dot(glm::vec3(p), center) + p.w;
        if (d < -radius) {
            return false;
        }
        if (d >= radius) {
            continue;  // wholly inside this plane
        }
        const glm::vec3 far(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
        if (glm::dot(glm::vec3(p), far) + p.w < 0) {
            return false;
        }
    }
    return true;
}

// The planes of a view volume from its corners (bit 0: right, bit 1: top, bit 2: far), facing
// in.
Planes hullPlanes(const std::array<glm::vec3, 8>& c) {
    auto plane = [&](int a, int b, int d, int inside) {
        glm::vec3 n = glm::normalize(
            glm::cross(c[static_cast<std::size_t>(b)] - c[static_cast<std::size_t>(a)],
                       c[static_cast<std::size_t>(d)] - c[static_cast<std::size_t>(a)]));
        float w = -glm::dot(n, c[static_cast<std::size_t>(a)]);
        if (glm::dot(n, c[static_cast<std::size_t>(inside)]) + w < 0) {
            n = -n;
            w = -w;
        }
        return glm::vec4(n, w);
    };
    // Each face from three of its corners, and a corner off it to tell the inside.
    return {plane(0, 2, 4, 1), plane(1, 3, 5, 0), plane(0, 1, 4, 2),
            plane(2, 3, 6, 0), plane(0, 1, 2, 4), plane(4, 5, 6, 0)};
}

// Cuts the segment a-b to the part inside every plane; false when nothing is left.
bool clipSegment(glm::vec3& a, glm::vec3& b, const Planes& planes) {
    for (const glm::vec4& p : planes) {
        const float da = glm::dot(glm::vec3(p), a) + p.w;
        const float db = glm::dot(glm::vec3(p), b) + p.w;
        if (da < 0 && db < 0) {
            return false;
        }
        if (da < 0) {
            a += (b - a) * (da / (da - db));
        } else if (db < 0) {
            b += (a - b) * (db / (db - da));
        }
    }
    return true;
}

std::uint64_t mixHash(std::uint64_t h, std::uint64_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// The view depth of world points for a camera at `eye` looking along `forward`: dot(xyz, p) + w.
glm::vec4 depthRow(const glm::vec3& eye, glm::vec3 forward) {
    forward = glm::length(forward) > 0 ? glm::normalize(forward) : glm::vec3(0, 0, 1);
    return glm::vec4(forward, -glm::dot(forward, eye));
}

}  // namespace

SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::init(GpuResources& gpu, bool es, std::string& error) {
    const std::string skinnedShadow =
        std::string(ShaderSources::kSkinned) + std::string(ShaderSources::kShadowVertex);
    if (!shadow_.build("shadow", ShaderSources::kShadowVertex, ShaderSources::kShadowFragment, es,
                       error) ||
        !shadowSkinned_.build("shadow skinned", skinnedShadow, ShaderSources::kShadowFragment, es,
                              error) ||
        !stretch_.build("stretch", ShaderSources::kStretchVertex, ShaderSources::kStretchFragment,
                        es, error)) {
        return false;
    }
    stretch_.use();
    glUniform1i(stretch_.uniform("uPicture"), 0);
    glGenVertexArrays(1, &emptyVao_);
    lit_ = std::make_unique<LitShaders>(es);
    // The variant nearly every scene draws with; a driver that cannot build it cannot draw.
    if (lit_->get(LitShaders::kShadows | LitShaders::kFogLinear, error) == nullptr) {
        return false;
    }
    particles_ = std::make_unique<ParticleRenderer>();
    particles_->setShare(options_.particleShare);
    if (!particles_->init(es, error)) {
        return false;
    }
    shadowViewProj_ = shadow_.uniform("uLightViewProj");
    shadowSkinnedViewProj_ = shadowSkinned_.uniform("uLightViewProj");
    shadowSkinnedJoints_ = shadowSkinned_.uniform("uJointRows");
    glGenBuffers(1, &instanceBuffer_);
    gpu.init(instanceBuffer_);
    white_ = &gpu.white();
    // Something to bind before the first shadow map is made.
    ensureShadowMap(liveShadow_, 1);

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
    if (lit_) {
        lit_->release();
    }
    shadow_.release();
    shadowSkinned_.release();
    stretch_.release();
    if (emptyVao_ != 0) {
        glDeleteVertexArrays(1, &emptyVao_);
        emptyVao_ = 0;
    }
    if (instanceBuffer_ != 0) {
        glDeleteBuffers(1, &instanceBuffer_);
        instanceBuffer_ = 0;
    }
    releaseShadowMap(liveShadow_);
    releaseShadowMap(stillShadow_);
    stillValid_ = false;
    releaseSceneTarget();
}

void SceneRenderer::setOptions(const Options& options) {
    if (options.softShadows != options_.softShadows) {
        stillValid_ = false;  // the kept map is filtered afresh as it is drawn again
    }
    options_ = options;
    options_.renderScale = std::clamp(options.renderScale, 0.25f, 1.0f);
    options_.shadowResolution = std::max(options.shadowResolution, 0);
    options_.drawDistance = std::max(options.drawDistance, 0.0f);
    options_.targetInterval = std::clamp(options.targetInterval, 1, 8);
    options_.particleShare =
        std::isfinite(options.particleShare) ? std::clamp(options.particleShare, 0.0f, 1.0f) : 1.0f;
    if (particles_) {
        particles_->setShare(options_.particleShare);
    }
}

void SceneRenderer::ensureShadowMap(ShadowMap& map, int size) {
    if (map.texture != 0 && map.soft != options_.softShadows) {
        const GLint filter = options_.softShadows ? GL_LINEAR : GL_NEAREST;
        glBindTexture(GL_TEXTURE_2D, map.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        map.soft = options_.softShadows;
    }
    if (map.texture != 0 && map.size == size) {
        return;
    }
    if (map.texture == 0) {
        glGenTextures(1, &map.texture);
        glGenFramebuffers(1, &map.fbo);
    }
    glBindTexture(GL_TEXTURE_2D, map.texture);
    // 16 bits hold the light's depth to millimetres over the few hundred metres it spans, at
    // half the memory traffic of 24.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    // Linear filtering of a compared depth texture gives a 2 x 2 soft edge (at four lookups).
    const GLint filter = options_.softShadows ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    map.soft = options_.softShadows;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, map.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, map.texture, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    map.size = size;
}

void SceneRenderer::releaseShadowMap(ShadowMap& map) {
    if (map.texture != 0) {
        glDeleteFramebuffers(1, &map.fbo);
        glDeleteTextures(1, &map.texture);
    }
    map = ShadowMap{};
}

void SceneRenderer::ensureSceneTarget(glm::ivec2 size) {
    if (sceneFbo_ != 0 && sceneTargetSize_ == size) {
        return;
    }
    releaseSceneTarget();
    glGenTextures(1, &sceneColor_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    sceneSmooth_ = true;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    sceneTargetSize_ = size;
}

void SceneRenderer::releaseSceneTarget() {
    if (sceneFbo_ != 0) {
        glDeleteFramebuffers(1, &sceneFbo_);
        glDeleteRenderbuffers(1, &sceneDepth_);
        glDeleteTextures(1, &sceneColor_);
    }
    sceneFbo_ = sceneDepth_ = sceneColor_ = 0;
    sceneTargetSize_ = glm::ivec2(0);
}

glm::mat4 SceneRenderer::worldOf(const Node& node) {
    // Translation, rotation, scale put together in place: the same matrix as
    // Node::localMatrix without its two full products.
    const glm::vec3& s = node.localScale();
    glm::mat4 local(glm::mat3_cast(node.localRotation()));
    local[0] *= s.x;
    local[1] *= s.y;
    local[2] *= s.z;
    local[3] = glm::vec4(node.localPosition(), 1);
    const Node* parent = node.parent();
    if (parent == nullptr) {
        return local;
    }
    auto it = parentWorlds_.find(parent);
    if (it == parentWorlds_.end()) {
        const glm::mat4 world = worldOf(*parent);  // may add the grandparents first
        it = parentWorlds_.emplace(parent, world).first;
    }
    return it->second * local;
}

void SceneRenderer::gather(Engine& engine, GpuResources& gpu, Frame& frame) {
    items_.clear();
    itemData_.clear();
    parentWorlds_.clear();
    std::unordered_map<const void*, int> ids;
    auto idOf = [&ids](const void* p) {
        return ids.emplace(p, static_cast<int>(ids.size())).first->second;
    };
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
        glm::mat4 model = worldOf(r->node());
        if (model == r->drawnWorld) {
            r->stillFrames = std::min(r->stillFrames + 1, kStillFrames);
        } else {
            r->drawnWorld = model;
            r->stillFrames = 0;
        }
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
        item.meshId = idOf(mesh);
        item.model = model;
        item.uv = r->uvTransform();
        item.center = glm::vec3(model * glm::vec4(center, 1));
        item.radius = radius * scale;
        if (palette != nullptr) {
            item.lo = item.center - glm::vec3(item.radius);
            item.hi = item.center + glm::vec3(item.radius);
        } else {
            // The model's box turned into the world: its centre moved, its half size spread
            // over the axes by the absolute matrix.
            const glm::vec3 c =
                glm::vec3(model * glm::vec4((mesh->boundsMin + mesh->boundsMax) * 0.5f, 1));
            const glm::vec3 e = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
            const glm::mat3 m(model);
            const glm::vec3 spread =
                glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
            item.lo = c - spread;
            item.hi = c + spread;
        }
        item.receive = r->receiveShadows;
        item.cast = r->castShadows;
        item.still = palette == nullptr && r->stillFrames >= kStillFrames;
        item.color = r->effectiveColor();
        // The instance data every part of the renderer shares.
        float data[kInstanceFloats];
        std::copy_n(glm::value_ptr(model), 16, data);
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(model)));
        for (int col = 0; col < 3; ++col) {
            data[16 + col * 4 + 0] = normal[col][0];
            data[16 + col * 4 + 1] = normal[col][1];
            data[16 + col * 4 + 2] = normal[col][2];
            data[16 + col * 4 + 3] = 0;
        }
        std::copy_n(glm::value_ptr(item.color), 4, data + 28);
        std::copy_n(glm::value_ptr(item.uv), 4, data + 32);
        for (std::size_t p = 0; p < mesh->parts.size(); ++p) {
            const GpuMesh::Part& part = mesh->parts[p];
            item.part = static_cast<int>(p);
            const bool ownImage =
                part.image >= 0 && static_cast<std::size_t>(part.image) < mesh->images.size();
            item.texture = named != nullptr ? named
                           : ownImage       ? &mesh->images[static_cast<std::size_t>(part.image)]
                                            : white;
            item.textured = item.texture != white;
            item.textureId = idOf(item.texture);
            item.transparent = part.translucent || item.color.w < 0.999f;
            item.joints = nullptr;
            item.jointCount = 0;
            if (palette != nullptr && part.skin >= 0) {
                const GpuMesh::Skin& skin = mesh->skins[static_cast<std::size_t>(part.skin)];
                item.joints = palette + skin.firstJoint;
                item.jointCount = static_cast<int>(skin.jointCount);
            }
            items_.push_back(item);
            itemData_.insert(itemData_.end(), data, data + kInstanceFloats);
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
    ++frameSerial_;
    Frame frame;
    gather(engine, gpu, frame);
    particles_->prepare(engine);
    fog_ = fogOf(frame);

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
    drewWorld_ = viewer != nullptr;
    // A lower render scale draws the window's cameras into a smaller picture; with no camera
    // on the window (the menus) there is nothing to scale.
    sceneSize_ = screen;
    if (viewer != nullptr && options_.renderScale < 0.999f) {
        sceneSize_ = glm::max(glm::ivec2(glm::round(glm::vec2(screen) * options_.renderScale)),
                              glm::ivec2(1));
    }
    const bool scaled = sceneSize_ != screen;
    if (scaled) {
        ensureSceneTarget(sceneSize_);
        drawFbo_ = sceneFbo_;
    } else {
        releaseSceneTarget();
        drawFbo_ = 0;
    }
    overridden_ = pose ? viewer : nullptr;
    if (pose) {
        overridePosition_ = pose->position;
        overrideRotation_ = glm::normalize(pose->rotation);
    }
    renderShadows(frame, viewer, sceneSize_, stats);

    glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
    bool covered = false;
    for (Camera* c : frame.cameras) {
        if (c->targetTexture.empty()) {
            glm::ivec4 r = c->pixelRect(sceneSize_);
            covered = c->clearFlags == CameraClear::SolidColor && r.x == 0 && r.y == 0 &&
                      r.z == sceneSize_.x && r.w == sceneSize_.y;
            break;
        }
    }
    if (!covered) {
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, sceneSize_.x, sceneSize_.y);
        glClearColor(0, 0, 0, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats.clearedScreen = true;
    }
    for (Camera* c : frame.cameras) {
        drawCamera(frame, *c, gpu, sceneSize_, stats);
    }
    if (scaled) {
        // Stretched over the window (smoothly, or each pixel as a block: a third cheaper on a
        // software rasteriser); the interface then draws at full resolution.
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, screen.x, screen.y);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        stretch_.use();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sceneColor_);
        glBindVertexArray(emptyVao_);
        if (sceneSmooth_ != options_.smoothUpscale) {
            const GLint filter = options_.smoothUpscale ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
            sceneSmooth_ = options_.smoothUpscale;
        }
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glDepthMask(GL_TRUE);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glViewport(0, 0, screen.x, screen.y);
}

void SceneRenderer::renderShadows(const Frame& frame, Camera* viewer, glm::ivec2 size,
                                  RenderStats& stats) {
    shadowsReady_ = false;
    shadowStrength_ = 0;
    const Light* light = frame.light;
    if (light == nullptr || !light->shadows || light->shadowStrength <= 0 || viewer == nullptr ||
        !(light->shadowDistance > 0) || options_.shadowResolution <= 0) {
        return;
    }
    // The map is a margin larger than asked for, as the window it covers is (see below).
    const int wanted =
        std::clamp(std::min(light->shadowResolution, options_.shadowResolution), 256, 4096);
    const int mapSize = static_cast<int>(std::lround(static_cast<float>(wanted) * kShadowMargin));

    // The part of the viewer's view that gets shadows: its view out to the shadow distance,
    // cut down to the box around the receivers it sees (the sky above the street and the ground
    // under the ground need no shadow map).
    glm::ivec4 rect = viewer->pixelRect(size);
    const float aspect = static_cast<float>(rect.z) / static_cast<float>(std::max(rect.w, 1));
    const float nearD = std::max(viewer->nearClip, 0.01f);
    const float farD = std::max(std::min(viewer->farClip, light->shadowDistance), nearD + 0.01f);
    const glm::vec3 eye = viewer == overridden_ ? overridePosition_ : viewer->node().position();
    const glm::quat rot = viewer == overridden_ ? overrideRotation_ : viewer->node().rotation();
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
    const Planes slice = hullPlanes(corners);
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (const Item& it : items_) {
        if (it.receive && !it.transparent && sphereVisible(slice, it.center, it.radius)) {
            lo = glm::min(lo, it.lo);
            hi = glm::max(hi, it.hi);
        }
    }
    if (!(lo.x <= hi.x)) {
        return;  // nothing in view takes shadows
    }

    glm::vec3 dir = light->node().forward();
    dir = glm::length(dir) > 0 ? glm::normalize(dir) : glm::vec3(0, -1, 0);
    glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The light's own frame, fixed in the world, so that only the map's window moves in it.
    const glm::mat4 view = glm::lookAt(glm::vec3(0), dir, up);
    glm::vec3 lightLo(std::numeric_limits<float>::max()),
        lightHi(-std::numeric_limits<float>::max());
    auto take = [&](const glm::vec3& p) {
        const glm::vec3 q(view * glm::vec4(p, 1));
        lightLo = glm::min(lightLo, q);
        lightHi = glm::max(lightHi, q);
    };
    // The corners of where the view and the box overlap lie on the edges of one inside the
    // other.
    std::array<glm::vec3, 8> box;
    for (int i = 0; i < 8; ++i) {
        box[static_cast<std::size_t>(i)] =
            glm::vec3((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    }
    const Planes boxPlanes = {glm::vec4(1, 0, 0, -lo.x), glm::vec4(-1, 0, 0, hi.x),
                              glm::vec4(0, 1, 0, -lo.y), glm::vec4(0, -1, 0, hi.y),
                              glm::vec4(0, 0, 1, -lo.z), glm::vec4(0, 0, -1, hi.z)};
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            if (i & bit) {
                continue;
            }
            const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(i | bit);
            glm::vec3 p = corners[a], q = corners[b];
            if (clipSegment(p, q, boxPlanes)) {
                take(p);
                take(q);
            }
            p = box[a];
            q = box[b];
            if (clipSegment(p, q, slice)) {
                take(p);
                take(q);
            }
        }
    }
    if (!(lightLo.x <= lightHi.x)) {
        return;
    }
    // A square window over that, its size rounded up to a step of a quarter octave: the texels
    // keep their size while the view moves and turns, and change it only now and then.
    const float extent = std::max({lightHi.x - lightLo.x, lightHi.y - lightLo.y, 1.0f});
    const float halfSize = std::exp2(std::ceil(std::log2(extent * 0.5f) * 4.0f) / 4.0f);
    const glm::vec2 middle = (glm::vec2(lightLo) + glm::vec2(lightHi)) * 0.5f;
    // Distances along the light; casters up to the pull-back before the region throw into it.
    const float nearest = -lightHi.z - kShadowPullback, farthest = -lightLo.z + 1.0f;

    // What stands still is drawn into a map of its own, kept while the window stays inside it
    // and nothing in it moves, comes or goes; each frame starts from a copy of it and adds
    // only what moves. The kept window has a margin around what is needed, so that the view
    // can travel a while before it is drawn again.
    std::uint64_t signature = 0;
    bool anyMoving = false;
    for (const Item& it : items_) {
        if (!it.cast || it.transparent) {
            continue;
        }
        if (!it.still) {
            anyMoving = true;
            continue;
        }
        signature = mixHash(signature, reinterpret_cast<std::uintptr_t>(it.mesh));
        signature = mixHash(signature, static_cast<std::uint64_t>(it.part));
        const float* m = glm::value_ptr(it.model);
        for (int k = 0; k < 16; ++k) {
            std::uint32_t bits;
            std::memcpy(&bits, m + k, sizeof bits);
            signature = mixHash(signature, bits);
        }
    }
    const float keptHalf = still_.halfSize;
    const bool keep = stillValid_ && still_.size == mapSize && still_.direction == dir &&
                      still_.signature == signature && keptHalf <= halfSize * kShadowRefit &&
                      std::abs(middle.x - still_.middle.x) + halfSize <= keptHalf &&
                      std::abs(middle.y - still_.middle.y) + halfSize <= keptHalf &&
                      nearest >= still_.nearest && farthest <= still_.farthest;
    if (!keep) {
        still_.size = mapSize;
        still_.direction = dir;
        still_.signature = signature;
        still_.halfSize = halfSize * kShadowMargin;
        const float texel = 2 * still_.halfSize / static_cast<float>(mapSize);
        // On whole texels, so that the shadows' edges do not crawl from one window to the next.
        still_.middle = glm::round(middle / texel) * texel;
        still_.nearest = nearest - kShadowDepthSlack;
        still_.farthest = farthest + kShadowDepthSlack;
        const glm::mat4 proj =
            glm::ortho(still_.middle.x - still_.halfSize, still_.middle.x + still_.halfSize,
                       still_.middle.y - still_.halfSize, still_.middle.y + still_.halfSize,
                       still_.nearest, still_.farthest);
        still_.viewProj = proj * view;
    }
    Pass pass;
    pass.view = view;
    pass.viewProj = still_.viewProj;
    pass.eye = eye;

    beginShadowPass();
    if (!keep) {
        ensureShadowMap(stillShadow_, mapSize);
        glBindFramebuffer(GL_FRAMEBUFFER, stillShadow_.fbo);
        clearShadowMap(mapSize);
        drawShadowCasters(pass, true, stats);
        stillValid_ = true;
        ++stats.shadowMapsDrawn;
    } else {
        stats.shadowCasters += stillCasters_;
    }
    shadowMap_ = stillShadow_.texture;
    if (anyMoving) {
        ensureShadowMap(liveShadow_, mapSize);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillShadow_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, liveShadow_.fbo);
        glBlitFramebuffer(0, 0, mapSize, mapSize, 0, 0, mapSize, mapSize, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, liveShadow_.fbo);
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, mapSize - 2, mapSize - 2);
        if (drawShadowCasters(pass, false, stats) > 0) {
            shadowMap_ = liveShadow_.texture;
        }
    }
    endShadowPass();

    const glm::mat4 bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1);
    shadowMatrix_ = bias * pass.viewProj;
    shadowNormalOffset_ =
        std::max(light->shadowBias, 0.0f) + 2 * still_.halfSize / static_cast<float>(mapSize);
    shadowStrength_ = std::clamp(light->shadowStrength, 0.0f, 1.0f);
    // Full strength up to the last share of the distance, none at its end: (far - depth) / band.
    const float band = std::max(farD * kShadowFadeShare, 0.01f);
    const glm::vec4 row = depthRow(eye, rot * glm::vec3(0, 0, 1));
    shadowFadeRow_ = glm::vec4(-glm::vec3(row) / band, (farD - row.w) / band);
    shadowsReady_ = true;
}

void SceneRenderer::beginShadowPass() {
    glViewport(0, 0, still_.size, still_.size);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    // Only the faces turned away from the sun are drawn (the light's view does not mirror, so
    // those wind clockwise): a sunlit face then never shadows itself, and the ground and other
    // flat parts facing the sun, which could only shadow what lies under them, cost nothing.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void SceneRenderer::clearShadowMap(int size) {
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    // The map's outermost texels stay cleared, so that a lookup past its edge (which the
    // clamp brings back to the edge) finds nothing there and reads as lit.
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 1, size - 2, size - 2);
}

void SceneRenderer::endShadowPass() {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glCullFace(GL_BACK);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::drawCamera(const Frame& frame, Camera& camera, GpuResources& gpu,
                               glm::ivec2 size, RenderStats& stats) {
    RenderTarget* target = nullptr;
    if (!camera.targetTexture.empty()) {
        target = gpu.target(camera.targetTexture, camera.targetWidth, camera.targetHeight);
        // A texture keeps its last picture; a new (or newly sized) one is drawn at once.
        if (target != nullptr && target->drawnFrame != 0 &&
            frameSerial_ - target->drawnFrame <
                static_cast<std::uint64_t>(options_.targetInterval)) {
            ++stats.camerasSkipped;
            return;
        }
        if (target != nullptr) {
            target->drawnFrame = frameSerial_;
        }
    }
    glm::ivec4 rect = target ? glm::ivec4(0, 0, target->texture.width, target->texture.height)
                             : camera.pixelRect(size);
    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : drawFbo_);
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
    glm::vec3 forward = camera.node().forward();
    if (&camera == overridden_) {
        glm::mat4 world =
            glm::translate(glm::mat4(1), overridePosition_) * glm::mat4_cast(overrideRotation_);
        pass.view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
        pass.eye = overridePosition_;
        forward = overrideRotation_ * glm::vec3(0, 0, 1);
    }
    pass.viewProj =
        camera.projectionMatrix(static_cast<float>(rect.z) / std::max(rect.w, 1)) * pass.view;
    pass.depthRow = depthRow(pass.eye, forward);
    pass.serial = ++passSerial_;
    if (fog_.key == LitShaders::kFogLinear && camera.clearFlags == CameraClear::SolidColor &&
        glm::all(glm::lessThan(glm::abs(glm::vec3(camera.clearColor) - fog_.color),
                               glm::vec3(0.5f / 255)))) {
        pass.fogCull = fog_.end;
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The view turns our +Z-forward frame into GL's -Z-forward one, a mirror: outward faces
    // arrive clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);

    drawSurfaces(frame, pass, stats);
    // Effects come after every mesh: they are see-through and never hide what is behind them.
    CpuSpan driver(stats.driverMilliseconds);
    particles_->draw({pass.view, pass.viewProj, pass.eye, fog_.particles, glm::vec4(fog_.color, 1)},
                     gpu, stats);
    ++stats.cameras;
}

SceneRenderer::Fog SceneRenderer::fogOf(const Frame& frame) const {
    Fog fog;
    if (frame.settings == nullptr || !frame.settings->fog) {
        return fog;
    }
    const RenderSettings& s = *frame.settings;
    // Past the draw distance nothing is drawn, so the fog closes in to hide where things end.
    const float reach = options_.drawDistance;
    float start = s.fogStart, end = s.fogEnd;
    float density = std::max(s.fogDensity, 0.0f);
    switch (s.fogMode) {
        case FogMode::Linear: {
            if (reach > 0 && end > reach) {
                start *= reach / end;
                end = reach;
            }
            const float span = std::max(end - start, 0.0001f);
            fog.key = LitShaders::kFogLinear;
            fog.range = glm::vec2(-1 / span, end / span);
            fog.end = end;
            break;
        }
        case FogMode::Exponential:
            if (reach > 0) {
                density = std::max(density, 4 / reach);  // 2 % of the colour left there
            }
            fog.key = LitShaders::kFogExponential;
            fog.range = glm::vec2(density * kLog2e, 0);
            break;
        case FogMode::ExponentialSquared:
            if (reach > 0) {
                density = std::max(density, 2 / reach);
            }
            fog.key = LitShaders::kFogExponentialSquared;
            fog.range = glm::vec2(density * std::sqrt(kLog2e), 0);
            break;
    }
    fog.particles = glm::vec4(static_cast<float>(s.fogMode) + 1, start, end, density);
    fog.color = glm::vec3(s.fogColor);
    return fog;
}

unsigned SceneRenderer::variantOf(const Item& it) const {
    unsigned key = fog_.key;
    if (it.joints != nullptr) {
        key |= LitShaders::kSkinned;
    }
    if (it.textured) {
        key |= LitShaders::kTextured;
        if (it.texture->cutout && !it.transparent) {
            key |= LitShaders::kCutout;
        }
    }
    // Shadows fade out towards the shadow distance: what lies wholly beyond it needs no look
    // at the map.
    if (it.receive && shadowsReady_ &&
        glm::dot(glm::vec3(shadowFadeRow_), it.center) + shadowFadeRow_.w +
                glm::length(glm::vec3(shadowFadeRow_)) * it.radius >
            0) {
        key |= LitShaders::kShadows;
    }
    return key;
}

LitShaders::Program* SceneRenderer::useProgram(unsigned key, const Frame& frame, const Pass& pass) {
    std::string error;
    LitShaders::Program* p = lit_->get(key, error);
    if (p == nullptr) {
        if (!loggedShaderError_) {
            Log::error("RENDER: " + error);
            loggedShaderError_ = true;
        }
        return nullptr;
    }
    p->shader.use();
    if (p->pass != pass.serial) {
        setPassUniforms(*p, frame, pass);
        p->pass = pass.serial;
    }
    return p;
}

void SceneRenderer::setPassUniforms(LitShaders::Program& p, const Frame& frame, const Pass& pass) {
    const LitShaders::Uniforms& u = p.u;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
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
    glUniform4fv(u.viewDepth, 1, glm::value_ptr(pass.depthRow));
    glUniformMatrix4fv(u.shadowMatrix, 1, GL_FALSE, glm::value_ptr(shadowMatrix_));
    glUniform1f(u.shadowNormalOffset, shadowNormalOffset_);
    glUniform4fv(u.shadowFade, 1, glm::value_ptr(shadowFadeRow_));
    glUniform1f(u.shadowStrength, shadowStrength_);
    glUniform2fv(u.fogRange, 1, glm::value_ptr(fog_.range));
    glUniform3fv(u.fogColor, 1, glm::value_ptr(fog_.color));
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

void SceneRenderer::writeInstances(RenderStats& stats) {
    instanceData_.resize(ordered_.size() * kInstanceFloats);
    float* out = instanceData_.data();
    for (std::uint32_t index : ordered_) {
        std::copy_n(itemData_.data() + static_cast<std::size_t>(index) * kInstanceFloats,
                    kInstanceFloats, out);
        out += kInstanceFloats;
    }
    CpuSpan driver(stats.driverMilliseconds);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                 instanceData_.data(), GL_STREAM_DRAW);
}

int SceneRenderer::drawShadowCasters(const Pass& pass, bool still, RenderStats& stats) {
    const Planes planes = frustumPlanes(pass.viewProj);
    ordered_.clear();
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (it.cast && !it.transparent && it.still == still &&
            boxVisible(planes, it.center, it.radius, it.lo, it.hi)) {
            ordered_.push_back(i);
        }
    }
    if (still) {
        stillCasters_ = static_cast<int>(ordered_.size());
    }
    if (ordered_.empty()) {
        return 0;
    }
    // Only the shape counts here, so every rigid copy of a mesh part is one draw; skinned parts
    // last, each on its own.
    std::stable_sort(ordered_.begin(), ordered_.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        const bool xs = x.joints != nullptr, ys = y.joints != nullptr;
        return std::tie(xs, x.meshId, x.part) < std::tie(ys, y.meshId, y.part);
    });
    writeInstances(stats);

    CpuSpan driver(stats.driverMilliseconds);
    shadow_.use();
    glUniformMatrix4fv(shadowViewProj_, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
    bool skinnedProgram = false;
    const GpuMesh* boundMesh = nullptr;
    std::size_t i = 0;
    while (i < ordered_.size()) {
        const Item& first = items_[ordered_[i]];
        std::size_t end = i + 1;
        while (first.joints == nullptr && end < ordered_.size()) {
            const Item& next = items_[ordered_[end]];
            if (next.joints != nullptr || next.mesh != first.mesh || next.part != first.part) {
                break;
            }
            ++end;
        }
        if (first.joints != nullptr && !skinnedProgram) {
            shadowSkinned_.use();
            glUniformMatrix4fv(shadowSkinnedViewProj_, 1, GL_FALSE, glm::value_ptr(pass.viewProj));
            skinnedProgram = true;
        }
        if (first.joints != nullptr) {
            uploadJoints(shadowSkinnedJoints_, first);
        }
        const GpuMesh& shape = first.mesh->shadowShape();
        if (&shape != boundMesh) {
            glBindVertexArray(shape.vao);
            boundMesh = &shape;
        }
        pointInstances(i);
        // A stand-in for the shadows has a single part.
        const GpuMesh::Part& part =
            shape.parts[std::min(static_cast<std::size_t>(first.part), shape.parts.size() - 1)];
        glDrawElementsInstanced(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(part.indexOffset),
                                static_cast<GLsizei>(end - i));
        ++stats.shadowDrawCalls;
        stats.shadowCasters += static_cast<int>(end - i);
        stats.shadowTriangles += part.indexCount / 3 * static_cast<int>(end - i);
        i = end;
    }
    return static_cast<int>(ordered_.size());
}

void SceneRenderer::drawSurfaces(const Frame& frame, const Pass& pass, RenderStats& stats) {
    const Planes planes = frustumPlanes(pass.viewProj);
    const float reach = options_.drawDistance;
    visible_.clear();
    nearest_.resize(items_.size());
    keys_.resize(items_.size());
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        const float nearest = glm::length(it.center - pass.eye) - it.radius;
        const bool fogged = pass.fogCull > 0 && glm::dot(glm::vec3(pass.depthRow), it.center) +
                                                        pass.depthRow.w - it.radius >
                                                    pass.fogCull;
        if (fogged || !boxVisible(planes, it.center, it.radius, it.lo, it.hi) ||
            (reach > 0 && nearest > reach)) {
            ++stats.culled;
            continue;
        }
        nearest_[i] = std::max(nearest, 0.0f);
        keys_[i] = variantOf(it);
        visible_.push_back(i);
    }
    if (visible_.empty()) {
        return;
    }
    auto sameBatch = [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        return x.joints == nullptr && y.joints == nullptr && keys_[a] == keys_[b] &&
               x.meshId == y.meshId && x.part == y.part && x.textureId == y.textureId;
    };
    const auto firstTransparent = std::stable_partition(
        visible_.begin(), visible_.end(), [&](std::uint32_t i) { return !items_[i].transparent; });
    // Opaque parts: gathered into batches (nearest copy first within each), and the batches
    // drawn nearest first, so that what hides others is drawn before them and the hidden pixels
    // are rejected by the depth test before they are shaded. Among things around the camera
    // (all "at distance 0") the smaller go first: the ground and the road, which everything
    // stands on, come last.
    std::sort(visible_.begin(), firstTransparent, [&](std::uint32_t a, std::uint32_t b) {
        const Item& x = items_[a];
        const Item& y = items_[b];
        return std::tie(keys_[a], x.meshId, x.part, x.textureId, nearest_[a], x.radius, a) <
               std::tie(keys_[b], y.meshId, y.part, y.textureId, nearest_[b], y.radius, b);
    });
    batches_.clear();
    for (auto it = visible_.begin(); it != firstTransparent; ++it) {
        const std::size_t at = static_cast<std::size_t>(it - visible_.begin());
        if (!batches_.empty() && sameBatch(visible_[batches_.back().first], *it)) {
            ++batches_.back().count;
            continue;
        }
        batches_.push_back({at, 1, nearest_[*it], items_[*it].radius});
    }
    std::sort(batches_.begin(), batches_.end(), [&](const Batch& a, const Batch& b) {
        return std::tie(a.nearest, a.radius, visible_[a.first]) <
               std::tie(b.nearest, b.radius, visible_[b.first]);
    });
    ordered_.clear();
    for (Batch& b : batches_) {
        const std::size_t from = b.first;
        b.first = ordered_.size();
        ordered_.insert(ordered_.end(), visible_.begin() + static_cast<std::ptrdiff_t>(from),
                        visible_.begin() + static_cast<std::ptrdiff_t>(from + b.count));
    }
    const std::size_t opaqueBatches = batches_.size();
    // See-through parts blend over what is behind them, so the farthest go first.
    std::stable_sort(firstTransparent, visible_.end(), [&](std::uint32_t a, std::uint32_t b) {
        return glm::dot(items_[a].center - pass.eye, items_[a].center - pass.eye) >
               glm::dot(items_[b].center - pass.eye, items_[b].center - pass.eye);
    });
    for (auto it = firstTransparent; it != visible_.end(); ++it) {
        if (batches_.size() > opaqueBatches && sameBatch(ordered_.back(), *it)) {
            ++batches_.back().count;
        } else {
            batches_.push_back({ordered_.size(), 1, 0, 0});
        }
        ordered_.push_back(*it);
    }
    writeInstances(stats);

    CpuSpan driver(stats.driverMilliseconds);
    const GpuMesh* boundMesh = nullptr;
    const GpuTexture* boundTexture = nullptr;
    bool blending = false;
    for (std::size_t b = 0; b < batches_.size(); ++b) {
        const Batch& batch = batches_[b];
        const std::uint32_t index = ordered_[batch.first];
        const Item& first = items_[index];
        LitShaders::Program* program = useProgram(keys_[index], frame, pass);
        if (program == nullptr) {
            continue;
        }
        if (b >= opaqueBatches && !blending) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
            blending = true;
        }
        if (first.joints != nullptr) {
            uploadJoints(program->u.jointRows, first);
        }
        if (first.mesh != boundMesh) {
            glBindVertexArray(first.mesh->vao);
            boundMesh = first.mesh;
        }
        pointInstances(batch.first);
        if (first.textured) {
            if (first.texture != boundTexture) {
                glBindTexture(GL_TEXTURE_2D, first.texture->id);
                boundTexture = first.texture;
            }
            glUniform1f(program->u.flipV, first.texture->flipV ? 1.0f : 0.0f);
        }
        const GpuMesh::Part& part = first.mesh->parts[static_cast<std::size_t>(first.part)];
        glDrawElementsInstanced(GL_TRIANGLES, part.indexCount, GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(part.indexOffset),
                                static_cast<GLsizei>(batch.count));
        ++stats.drawCalls;
        stats.instances += static_cast<int>(batch.count);
        stats.triangles += part.indexCount / 3 * static_cast<int>(batch.count);
    }
    if (blending) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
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
