#include "platform/render/GpuResources.h"

#include <cstddef>

#include "platform/render/Bitmap.h"
#include "platform/render/MeshData.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderAssets.h"

namespace platform {

struct ImageView {
    int width;
    int height;
    const std::uint8_t* pixels;
    bool cutout;
};

GpuResources::GpuResources(std::shared_ptr<RenderAssets> assets) : assets_(std::move(assets)) {}

GpuResources::~GpuResources() = default;

void GpuResources::init(GLuint instanceBuffer) {
    instanceBuffer_ = instanceBuffer;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = upload(ImageView{1, 1, white, false});
}

GpuTexture GpuResources::upload(const ImageView& image) {
    GpuTexture t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t.width = image.width;
    t.height = image.height;
    t.cutout = image.cutout;
    return t;
}

GpuMesh* GpuResources::mesh(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) {
        it->second.lastUsed = frame_;
        return it->second.vao != 0 ? &it->second : nullptr;
    }
    GpuMesh& m = meshes_.emplace(std::string(name), GpuMesh{}).first->second;
    m.lastUsed = frame_;
    std::shared_ptr<const MeshData> data = assets_->mesh(name);
    if (!data || data->indices.empty()) {
        return nullptr;  // remembered as undrawable; the assets reported why
    }
    build(m, *data);
    if (auto proxy = Primitives::shadowProxy(name)) {
        m.shadowProxy = std::make_unique<GpuMesh>();
        build(*m.shadowProxy, *proxy);
    }
    assets_->forget(name);
    return &m;
}

void GpuResources::build(GpuMesh& m, const MeshData& data) {
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshData::Vertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshData::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshData::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshData::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(MeshData::Vertex, uv)));
    if (!data.skinWeights.empty() && data.skinWeights.size() == data.vertices.size()) {
        // A second stream, so meshes without skins keep their vertices as they are.
        glGenBuffers(1, &m.skinVbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
        glBufferData(
            GL_ARRAY_BUFFER,
            static_cast<GLsizeiptr>(data.skinWeights.size() * sizeof(MeshData::SkinWeights)),
            data.skinWeights.data(), GL_STATIC_DRAW);
        const auto skinStride = static_cast<GLsizei>(sizeof(MeshData::SkinWeights));
        glEnableVertexAttribArray(GpuMesh::kJointsAttribute);
        glVertexAttribPointer(GpuMesh::kJointsAttribute, 4, GL_UNSIGNED_BYTE, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(MeshData::SkinWeights, joints)));
        glEnableVertexAttribArray(GpuMesh::kWeightsAttribute);
        glVertexAttribPointer(GpuMesh::kWeightsAttribute, 4, GL_FLOAT, GL_FALSE, skinStride,
                              reinterpret_cast<void*>(offsetof(MeshData::SkinWeights, weights)));
        for (const MeshData::Skin& skin : data.skins) {
            m.skins.push_back({skin.firstJoint, skin.jointCount});
        }
        m.restPalette = data.restPalette;
        m.paletteSize = static_cast<std::uint32_t>(data.restPalette.size());
    }
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // Instance attributes advance once per instance; the renderer points them at its batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint i = 0; i < GpuMesh::kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(GpuMesh::kFirstInstanceAttribute + i);
        glVertexAttribDivisor(GpuMesh::kFirstInstanceAttribute + i, 1);
    }
    glBindVertexArray(0);

    for (const Bitmap& b : data.images) {
        m.images.push_back(
            upload(ImageView{b.width(), b.height(), b.pixels().data(), b.hasTransparency()}));
    }
    std::vector<MeshData::Part> parts = data.parts;
    if (parts.empty()) {
        parts.push_back({0, static_cast<std::uint32_t>(data.indices.size()), glm::vec4(1), -1});
    }
    for (const MeshData::Part& p : parts) {
        const bool skinned = p.skin >= 0 && static_cast<std::size_t>(p.skin) < m.skins.size() &&
                             m.skins[static_cast<std::size_t>(p.skin)].jointCount > 0;
        m.parts.push_back({static_cast<GLsizei>(p.indexCount),
                           static_cast<std::uintptr_t>(p.firstIndex) * sizeof(std::uint32_t),
                           p.color, p.image, skinned ? p.skin : -1});
    }
    m.center = data.boundsCenter();
    m.radius = data.boundsRadius();
}

const GpuTexture* GpuResources::texture(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    if (auto it = targets_.find(name); it != targets_.end()) {
        return &it->second.texture;
    }
    if (assets_->isTargetName(name)) {
        return nullptr;  // a camera that has not drawn yet
    }
    if (auto it = textures_.find(name); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.id != 0 ? &it->second.texture : nullptr;
    }
    TextureEntry& e = textures_.emplace(std::string(name), TextureEntry{}).first->second;
    e.lastUsed = frame_;
    std::shared_ptr<const Bitmap> bitmap = assets_->texture(name);
    if (!bitmap || bitmap->empty()) {
        return nullptr;
    }
    e.texture = upload(ImageView{bitmap->width(), bitmap->height(), bitmap->pixels().data(),
                                 bitmap->hasTransparency()});
    assets_->forget(name);
    return &e.texture;
}

RenderTarget* GpuResources::target(const std::string& name, int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    auto it = targets_.find(name);
    if (it != targets_.end()) {
        RenderTarget& t = it->second;
        if (t.texture.width == width && t.texture.height == height) {
            return &t;
        }
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
        glDeleteTextures(1, &t.texture.id);
        targets_.erase(it);
    }
    assets_->addTargetName(name);
    RenderTarget t;
    glGenTextures(1, &t.texture.id);
    glBindTexture(GL_TEXTURE_2D, t.texture.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    t.texture.width = width;
    t.texture.height = height;
    t.texture.flipV = true;
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &targets_.emplace(name, t).first->second;
}

void GpuResources::freeMesh(GpuMesh& m) {
    if (m.vao != 0) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        if (m.skinVbo != 0) {
            glDeleteBuffers(1, &m.skinVbo);
        }
    }
    for (GpuTexture& t : m.images) {
        glDeleteTextures(1, &t.id);
    }
    if (m.shadowProxy) {
        freeMesh(*m.shadowProxy);
    }
    m = GpuMesh{};
}

void GpuResources::collect(std::uint64_t frame) {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.lastUsed < frame) {
            freeMesh(it->second);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.lastUsed < frame) {
            if (it->second.texture.id != 0) {
                glDeleteTextures(1, &it->second.texture.id);
            }
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void GpuResources::release() {
    for (auto& [name, m] : meshes_) {
        freeMesh(m);
    }
    meshes_.clear();
    for (auto& [name, e] : textures_) {
        if (e.texture.id != 0) {
            glDeleteTextures(1, &e.texture.id);
        }
    }
    textures_.clear();
    for (auto& [name, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteRenderbuffers(1, &t.depth);
        glDeleteTextures(1, &t.texture.id);
    }
    targets_.clear();
    if (white_.id != 0) {
        glDeleteTextures(1, &white_.id);
        white_ = GpuTexture{};
    }
}

}  // namespace platform
