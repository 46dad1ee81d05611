/*
 * Turns CPU-side meshes and pictures into OpenGL objects on first request, keeps them by name, and
 * frees them once they go unused. A request looks in the name map first; on a miss it adds an
 * entry, fetches the data from the assets, uploads it and tells the assets to forget it. Entries
 * are stamped with the current frame number, which a later sweep compares with its own. A mesh
 * also gets a second, position-only shape for shadows, grouped into parts by the same helper. The
 * instance buffer must be handed over before the first mesh is built, and the GL objects must be
 * released explicitly while the context is current.
 */
#include "platform/render/GpuResources.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_map>

#include "platform/render/Bitmap.h"
#include "platform/render/MeshData.h"
#include "platform/render/Primitives.h"
#include "platform/render/RenderAssets.h"

namespace platform {

// Borrowed view of 4-byte RGBA pixels, so the single white texel and a Bitmap go through the same
// upload. The pixels must stay alive until upload returns; GL has its own copy by then.
struct ImageView {
    int width;
    int height;
    const std::uint8_t* pixels;
    bool cutout;
};

GpuResources::GpuResources(std::shared_ptr<RenderAssets> assets) : assets_(std::move(assets)) {}

// Deletes nothing on the GPU. The owner has to call release() first, while the context is still
// current.
GpuResources::~GpuResources() = default;

// Must run before the first mesh() call, because bindInstances reads instanceBuffer_ while a mesh
// is being built. The buffer stays the caller's: release() does not delete it.
void GpuResources::init(GLuint instanceBuffer) {
    instanceBuffer_ = instanceBuffer;
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = upload(ImageView{1, 1, white, false});
}

void GpuResources::setTrilinear(bool on) {
    if (on == trilinear_) {
        return;
    }
    // Stored before the loops, and read again by upload, so pictures made later get the same
    // filter as those changed here.
    trilinear_ = on;
    const GLint filter = on ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    // An id of 0 marks a name that failed to load, or white_ before init, so there is no texture
    // to change.
    auto apply = [filter](const GpuTexture& t) {
        if (t.id != 0) {
            glBindTexture(GL_TEXTURE_2D, t.id);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        }
    };
    // Only the uploaded pictures have mip levels; the cameras' targets keep their own filter.
    apply(white_);
    for (auto& [name, entry] : textures_) {
        apply(entry.texture);
    }
    // Shadow shapes are not visited, since buildShadowShape gives them no pictures of their own.
    for (auto& [name, mesh] : meshes_) {
        for (const GpuTexture& t : mesh.images) {
            apply(t);
        }
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

// Leaves the new texture bound and returns a plain handle; whoever stores it must delete the id.
// Needs four bytes for each of width * height pixels.
GpuTexture GpuResources::upload(const ImageView& image) {
    GpuTexture t;
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.pixels);
    // The minifying filters used here read mip levels. Without the full chain the texture would be
    // incomplete and could not be sampled properly.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    trilinear_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    t.width = image.width;
    t.height = image.height;
    t.cutout = image.cutout;
    return t;
}

// Builds on the first request and answers from the map afterwards. The pointer stays good while
// other names are added, since unordered_map does not move its elements, but it dies when collect
// or release drops the entry.
GpuMesh* GpuResources::mesh(std::string_view name) {
    if (auto it = meshes_.find(name); it != meshes_.end()) {
        it->second.lastUsed = frame_;
        // A vao of 0 means an earlier attempt found nothing to draw. The stamp above is renewed
        // all the same, so a name asked for each frame is not looked up in the assets again.
        return it->second.vao != 0 ? &it->second : nullptr;
    }
    // The entry goes in before the data is fetched, so a failure leaves an empty mesh behind as
    // its record.
    GpuMesh& m = meshes_.emplace(std::string(name), GpuMesh{}).first->second;
    m.lastUsed = frame_;
    std::shared_ptr<const MeshData> data = assets_->mesh(name);
    if (!data || data->indices.empty()) {
        return nullptr;  // remembered as undrawable; the assets reported why
    }
    // Has to come before the shadow shape, which needs m.skins filled to group its parts in the
    // same way.
    build(m, *data);
    m.shadowProxy = std::make_unique<GpuMesh>();
    if (auto proxy = Primitives::shadowProxy(name)) {
        buildShadowShape(*m.shadowProxy, *proxy, m.skins);
    } else {
        buildShadowShape(*m.shadowProxy, *data, m.skins);
    }
    // Reached only after both shapes are uploaded. The local `data` pointer holds its own
    // reference, so the vertices last until this method returns.
    assets_->forget(name);
    return &m;
}

namespace {

// What the GPU reads per vertex: MeshData's vertex and the colour of its part.
struct GpuVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    std::uint8_t color[4];
};

// Clamps, then rounds to the nearest step: 0.5 gives 127.5 and so 128, while 1.2 is cut to 1 and
// gives 255.
std::uint8_t colorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Parts that draw alike (the same picture, the same skin, all opaque or all see-through), in
// the order they first come, each with the parts it gathers.
struct PartGroup {
    int image;
    int skin;
    bool translucent;
    std::vector<const MeshData::Part*> parts;
};

// Parts with pictures 0, 1, 0 and otherwise alike become two groups, the first holding parts one
// and three. The groups keep pointers into `parts`, so that vector must outlive them and must not
// grow meanwhile.
std::vector<PartGroup> groupParts(const std::vector<MeshData::Part>& parts,
                                  const std::vector<GpuMesh::Skin>& skins) {
    std::vector<PartGroup> groups;
    for (const MeshData::Part& p : parts) {
        // A skin index that is negative, out of range or names a skin without joints makes the
        // part rigid. With an empty skin list every part is rigid.
        const bool skinned = p.skin >= 0 && static_cast<std::size_t>(p.skin) < skins.size() &&
                             skins[static_cast<std::size_t>(p.skin)].jointCount > 0;
        const int skin = skinned ? p.skin : -1;
        const bool translucent = p.color.w < 0.999f;
        auto g = std::find_if(groups.begin(), groups.end(), [&](const PartGroup& x) {
            return x.image == p.image && x.skin == skin && x.translucent == translucent;
        });
        if (g == groups.end()) {
            groups.push_back({p.image, skin, translucent, {}});
            // push_back may move the groups and invalidate `g`, so it is taken afresh.
            g = groups.end() - 1;
        }
        g->parts.push_back(&p);
    }
    return groups;
}

// The indices of a part that point at vertices that exist.
template <class Fn>
void forEachIndex(const MeshData& data, const MeshData::Part& p, Fn fn) {
    // The range is cut at the indices that exist: firstIndex 30 with indexCount 12 in a list of 36
    // visits 30 to 35. A part starting past the end visits none.
    const std::size_t end = std::min<std::size_t>(
        static_cast<std::size_t>(p.firstIndex) + p.indexCount, data.indices.size());
    for (std::size_t k = p.firstIndex; k < end; ++k) {
        if (data.indices[k] < data.vertices.size()) {
            fn(data.indices[k]);
        }
    }
}

// A welded vertex of a shadow shape: its place, and for a skinned mesh how it bends.
struct ShadowKey {
    glm::vec3 position;
    MeshData::SkinWeights weights;
    // Compares exactly, with no tolerance, so corners a hair apart stay separate. Skin weights
    // count too: two corners at one place that bend differently must not be merged.
    bool operator==(const ShadowKey& o) const {
        return position == o.position &&
               std::equal(weights.joints, weights.joints + 4, o.weights.joints) &&
               std::equal(weights.weights, weights.weights + 4, o.weights.weights);
    }
};
// Covers the same fields as the equality above, as the map needs equal keys to hash alike. That
// holds for 0.0 and -0.0 as well, which compare equal and which std::hash treats as one value.
struct ShadowKeyHash {
    std::size_t operator()(const ShadowKey& k) const {
        std::size_t h = 0;
        auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        for (int i = 0; i < 3; ++i) {
            mix(std::hash<float>{}(k.position[i]));
        }
        for (int i = 0; i < 4; ++i) {
            mix(k.weights.joints[i]);
            mix(std::hash<float>{}(k.weights.weights[i]));
        }
        return h;
    }
};

}  // namespace

// The last step of building a mesh: it unbinds the vertex array, so attributes and the index
// buffer must be set before it. It enables attributes 3 to 11 (3 + 9 slots), just below the joints
// at 12, but sets no pointers for them.
void GpuResources::bindInstances(GLuint vao) {
    glBindVertexArray(vao);
    // Instance attributes advance once per instance; the renderer points them at its batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    for (GLuint i = 0; i < GpuMesh::kInstanceAttributes; ++i) {
        glEnableVertexAttribArray(GpuMesh::kFirstInstanceAttribute + i);
        glVertexAttribDivisor(GpuMesh::kFirstInstanceAttribute + i, 1);
    }
    glBindVertexArray(0);
}

// The mesh's vertex array must be bound, since it records the pointers set here. `weights` needs
// one entry per vertex, in the order of the vertex buffer, because one index reads both streams.
void GpuResources::uploadSkinWeights(GpuMesh& m,
                                     const std::vector<MeshData::SkinWeights>& weights) {
    // A second stream, so meshes without skins keep their vertices as they are.
    glGenBuffers(1, &m.skinVbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.skinVbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(weights.size() * sizeof(MeshData::SkinWeights)),
                 weights.data(), GL_STATIC_DRAW);
    const auto skinStride = static_cast<GLsizei>(sizeof(MeshData::SkinWeights));
    glEnableVertexAttribArray(GpuMesh::kJointsAttribute);
    // Not normalised, so joint 7 reaches the shader as 7.0 and can be used to pick a matrix.
    glVertexAttribPointer(GpuMesh::kJointsAttribute, 4, GL_UNSIGNED_BYTE, GL_FALSE, skinStride,
                          reinterpret_cast<void*>(offsetof(MeshData::SkinWeights, joints)));
    glEnableVertexAttribArray(GpuMesh::kWeightsAttribute);
    glVertexAttribPointer(GpuMesh::kWeightsAttribute, 4, GL_FLOAT, GL_FALSE, skinStride,
                          reinterpret_cast<void*>(offsetof(MeshData::SkinWeights, weights)));
}

// Groups the parts, gives each vertex its colour, then uploads vertices, indices and pictures. `m`
// must be a fresh mesh: lists are appended to and new GL ids overwrite the old.
void GpuResources::build(GpuMesh& m, const MeshData& data) {
    // Weights count only when there is exactly one per vertex. Otherwise m.skins stays empty,
    // groupParts makes all parts rigid and no weight stream is made.
    const bool skinnedData =
        !data.skinWeights.empty() && data.skinWeights.size() == data.vertices.size();
    if (skinnedData) {
        for (const MeshData::Skin& skin : data.skins) {
            m.skins.push_back({skin.firstJoint, skin.jointCount});
        }
        m.restPalette = data.restPalette;
        m.paletteSize = static_cast<std::uint32_t>(data.restPalette.size());
    }
    std::vector<MeshData::Part> parts = data.parts;
    if (parts.empty()) {
        // A mesh without parts is drawn as one white part spanning all its indices.
        parts.push_back({0, static_cast<std::uint32_t>(data.indices.size()), glm::vec4(1), -1});
    }
    const std::vector<PartGroup> groups = groupParts(parts, m.skins);

    // Each vertex takes its part's colour; a vertex two parts of different colours share is
    // copied.
    std::vector<GpuVertex> vertices(data.vertices.size());
    for (std::size_t i = 0; i < data.vertices.size(); ++i) {
        const MeshData::Vertex& v = data.vertices[i];
        // White stays on vertices that no part refers to; the others are coloured in the loop
        // below.
        vertices[i] = GpuVertex{v.position, v.normal, v.uv, {255, 255, 255, 255}};
    }
    std::vector<MeshData::SkinWeights> weights;
    if (skinnedData) {
        weights = data.skinWeights;
    }
    // Tells a vertex that already has a part's colour from one still at its default white, which a
    // colour comparison alone could not do.
    std::vector<char> coloured(data.vertices.size(), 0);
    std::vector<std::uint32_t> indices;
    indices.reserve(data.indices.size());
    for (const PartGroup& g : groups) {
        const std::size_t first = indices.size();
        for (const MeshData::Part* p : g.parts) {
            const std::uint8_t c[4] = {colorByte(p->color.x), colorByte(p->color.y),
                                       colorByte(p->color.z), colorByte(p->color.w)};
            forEachIndex(data, *p, [&](std::uint32_t index) {
                GpuVertex& v = vertices[index];
                if (!coloured[index]) {
                    std::copy_n(c, 4, v.color);
                    coloured[index] = 1;
                } else if (!std::equal(c, c + 4, v.color)) {
                    // With 10 vertices, if a red part takes vertex 5 first, a blue part's index 5
                    // gets a blue copy at 10 and is rewritten to 10. `v` may dangle once the
                    // vector grows, so it is not read after the push.
                    GpuVertex copy = v;
                    std::copy_n(c, 4, copy.color);
                    vertices.push_back(copy);
                    if (skinnedData) {
                        // Keeps the weights in step with the vertices; otherwise the copy would
                        // have no weights at its index.
                        weights.push_back(weights[index]);
                    }
                    index = static_cast<std::uint32_t>(vertices.size() - 1);
                }
                indices.push_back(index);
            });
        }
        // The offset is in bytes, as glDrawElements expects: a group starting at index 36 gets
        // 144.
        m.parts.push_back({static_cast<GLsizei>(indices.size() - first),
                           first * sizeof(std::uint32_t), g.image, g.skin, g.translucent});
    }

    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(GpuVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, uv)));
    glEnableVertexAttribArray(GpuMesh::kColorAttribute);
    // Normalised, unlike the joint indices: byte 255 arrives in the shader as 1.0.
    glVertexAttribPointer(GpuMesh::kColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(GpuVertex, color)));
    if (skinnedData) {
        uploadSkinWeights(m, weights);
    }
    glGenBuffers(1, &m.ibo);
    // The index buffer binding is stored in the vertex array, so this must happen while m.vao is
    // bound, before bindInstances unbinds it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    bindInstances(m.vao);

    // One texture per picture in the same order, because a part's `image` is a position in this
    // list.
    for (const Bitmap& b : data.images) {
        m.images.push_back(
            upload(ImageView{b.width(), b.height(), b.pixels().data(), b.hasTransparency()}));
    }
    m.center = data.boundsCenter();
    m.radius = data.boundsRadius();
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
}

// Fills `m` with welded positions and, for skinned data, weights. `skins` is the main mesh's list:
// `m` keeps none itself, nor any pictures, so the indices in its parts refer to the main mesh.
void GpuResources::buildShadowShape(GpuMesh& m, const MeshData& data,
                                    const std::vector<GpuMesh::Skin>& skins) {
    // The shape alone: every corner shared by the faces that meet there (a flat-shaded model
    // repeats it once per face for its normals), so the driver bends and places it once.
    const bool skinnedData =
        !data.skinWeights.empty() && data.skinWeights.size() == data.vertices.size();
    // Same fallback and grouping as in build, so a shape made from the same data has the same
    // parts in the same order.
    std::vector<MeshData::Part> parts = data.parts;
    if (parts.empty()) {
        parts.push_back({0, static_cast<std::uint32_t>(data.indices.size()), glm::vec4(1), -1});
    }
    std::vector<glm::vec3> positions;
    std::vector<MeshData::SkinWeights> weights;
    std::vector<std::uint32_t> indices;
    std::unordered_map<ShadowKey, std::uint32_t, ShadowKeyHash> welded;
    for (const PartGroup& g : groupParts(parts, skins)) {
        const std::size_t first = indices.size();
        for (const MeshData::Part* p : g.parts) {
            forEachIndex(data, *p, [&](std::uint32_t index) {
                // Without skinning the weights stay at one default value and the position alone
                // decides. A cube of 24 vertices, four per face, welds to 8 positions while its 36
                // indices remain 36.
                ShadowKey key{data.vertices[index].position, {}};
                if (skinnedData) {
                    key.weights = data.skinWeights[index];
                }
                // The size before the push is the index the new corner will have. If the key is
                // already there, emplace changes nothing and `it` gives the corner stored earlier.
                auto [it, added] =
                    welded.emplace(key, static_cast<std::uint32_t>(positions.size()));
                if (added) {
                    positions.push_back(key.position);
                    if (skinnedData) {
                        weights.push_back(key.weights);
                    }
                }
                indices.push_back(it->second);
            });
        }
        m.parts.push_back({static_cast<GLsizei>(indices.size() - first),
                           first * sizeof(std::uint32_t), g.image, g.skin, g.translucent});
    }
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * sizeof(glm::vec3)),
                 positions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Positions are the whole vertex here, packed at 12 bytes each. Attributes 1, 2 and the colour
    // stay disabled.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    if (skinnedData) {
        uploadSkinWeights(m, weights);
    }
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    bindInstances(m.vao);
    m.center = data.boundsCenter();
    m.radius = data.boundsRadius();
    m.boundsMin = data.boundsMin;
    m.boundsMax = data.boundsMax;
}

// Camera targets win over files of the same name. Targets carry no usage stamp, as collect does
// not remove them.
const GpuTexture* GpuResources::texture(std::string_view name) {
    if (name.empty()) {
        return nullptr;
    }
    if (auto it = targets_.find(name); it != targets_.end()) {
        return &it->second.texture;
    }
    // Checked before textures_ gets an entry, so a target's name is not looked up as a file and
    // remembered as a failure.
    if (assets_->isTargetName(name)) {
        return nullptr;  // a camera that has not drawn yet
    }
    if (auto it = textures_.find(name); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.texture.id != 0 ? &it->second.texture : nullptr;
    }
    // As in mesh(), the entry exists before loading. A missing or empty picture leaves id 0, and
    // later calls return nullptr without asking the assets again.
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
    // Clamped before the size comparison below, so a repeated request for 10000 matches the stored
    // 8192 instead of remaking the target each time. A size of 0 becomes 1.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    auto it = targets_.find(name);
    if (it != targets_.end()) {
        RenderTarget& t = it->second;
        if (t.texture.width == width && t.texture.height == height) {
            return &t;
        }
        // A new size means a new target: pointers handed out for the old one, including those from
        // texture(), stop being valid, and drawnFrame starts again at 0.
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
    // The target has one level only, and GL's default minifying filter reads mip levels, so a
    // plain linear filter must be set.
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
    // Leaves the default framebuffer bound, so the caller must bind the returned fbo before
    // drawing into it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The map stores a copy of the ids. RenderTarget has no destructor that deletes them, so the
    // local `t` going away does no harm.
    return &targets_.emplace(name, t).first->second;
}

// Frees the GL objects but not the map entry, which the caller removes. build sets vao, vbo and
// ibo together, so vao stands for all three.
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
    // Goes one level deep, as a shadow shape has no proxy of its own. It must precede the reset
    // below, which destroys the proxy along with its ids.
    if (m.shadowProxy) {
        freeMesh(*m.shadowProxy);
    }
    m = GpuMesh{};
}

// The comparison is strict: with frame 100, an entry last used at 99 goes and one used at 100
// stays. Failed entries go too, so their names are tried afresh on the next request. Pointers to
// removed entries become invalid.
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

// Afterwards the maps are empty and white_ has id 0, so a second call finds nothing to delete.
// Drawing again needs init, which makes the white texture.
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
