#include "platform/render/GltfLoader.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

// Debian ships tinygltf as a shared library: the declarations only, no implementation here.
#include <tiny_gltf.h>

namespace platform {
namespace {

constexpr int kModeTriangles = 4;

int componentSize(int type) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        case TINYGLTF_COMPONENT_TYPE_INT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
        case TINYGLTF_COMPONENT_TYPE_FLOAT:
            return 4;
        default:
            return 0;
    }
}

int componentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        case TINYGLTF_TYPE_VEC4:
            return 4;
        default:
            return 0;
    }
}

// Reads accessor data as floats or integers, checking every byte range against its buffer, so a
// damaged file is an error message instead of a read past the end.
class AccessorReader {
public:
    AccessorReader(const tinygltf::Model& model, int index, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
            error = "accessor " + std::to_string(index) + " does not exist";
            return;
        }
        const tinygltf::Accessor& a = model.accessors[index];
        if (a.sparse.isSparse) {
            error = "sparse accessors are not supported";
            return;
        }
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(model.bufferViews.size())) {
            error = "accessor " + std::to_string(index) + " has no buffer view";
            return;
        }
        const tinygltf::BufferView& view = model.bufferViews[a.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
            error = "buffer view " + std::to_string(a.bufferView) + " has no buffer";
            return;
        }
        const auto& bytes = model.buffers[view.buffer].data;
        size_ = componentSize(a.componentType);
        components_ = componentCount(a.type);
        if (size_ == 0 || components_ == 0) {
            error = "accessor " + std::to_string(index) + " has an unknown element type";
            return;
        }
        stride_ =
            view.byteStride != 0 ? view.byteStride : static_cast<std::size_t>(size_ * components_);
        count_ = a.count;
        std::size_t start = view.byteOffset + a.byteOffset;
        std::size_t need =
            count_ == 0 ? 0
                        : stride_ * (count_ - 1) + static_cast<std::size_t>(size_) * components_;
        if (start + need > bytes.size() || a.byteOffset + need > view.byteLength) {
            error = "accessor " + std::to_string(index) + " reaches past the end of its buffer";
            return;
        }
        data_ = bytes.data() + start;
        type_ = a.componentType;
        normalized_ = a.normalized;
        ok_ = true;
    }

    bool ok() const { return ok_; }
    std::size_t count() const { return count_; }
    int components() const { return components_; }
    bool isFloat() const { return type_ == TINYGLTF_COMPONENT_TYPE_FLOAT; }

    float readFloat(std::size_t element, int component) const {
        const unsigned char* p = data_ + element * stride_ + component * size_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                std::memcpy(&f, p, 4);
                return f;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return normalized_ ? *p / 255.0f : *p;
            case TINYGLTF_COMPONENT_TYPE_BYTE: {
                auto v = static_cast<float>(static_cast<signed char>(*p));
                return normalized_ ? std::max(v / 127.0f, -1.0f) : v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? v / 65535.0f : v;
            }
            case TINYGLTF_COMPONENT_TYPE_SHORT: {
                std::int16_t v;
                std::memcpy(&v, p, 2);
                return normalized_ ? std::max(v / 32767.0f, -1.0f) : v;
            }
            default:
                return static_cast<float>(readIndex(element));
        }
    }

    std::uint32_t readIndex(std::size_t element) const {
        const unsigned char* p = data_ + element * stride_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *p;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                std::uint16_t v;
                std::memcpy(&v, p, 2);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                std::uint32_t v;
                std::memcpy(&v, p, 4);
                return v;
            }
            default:
                return UINT32_MAX;
        }
    }

private:
    const unsigned char* data_ = nullptr;
    std::size_t stride_ = 0;
    std::size_t count_ = 0;
    int size_ = 0;
    int components_ = 0;
    int type_ = 0;
    bool normalized_ = false;
    bool ok_ = false;
};

glm::mat4 nodeMatrix(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 m;
        for (int i = 0; i < 16; ++i) {
            glm::value_ptr(m)[i] = static_cast<float>(node.matrix[i]);
        }
        return m;
    }
    glm::mat4 m(1);
    if (node.translation.size() == 3) {
        m = glm::translate(
            m, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    }
    if (node.rotation.size() == 4) {
        // glTF stores x, y, z, w.
        glm::quat q(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                    static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2]));
        m *= glm::mat4_cast(glm::normalize(q));
    }
    if (node.scale.size() == 3) {
        m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    }
    return m;
}

class Builder {
public:
    Builder(const tinygltf::Model& model, MeshData& out) : model_(model), out_(out) {}

    bool addNode(int index, const glm::mat4& parent, int depth, std::string& error) {
        if (index < 0 || index >= static_cast<int>(model_.nodes.size())) {
            error = "node " + std::to_string(index) + " does not exist";
            return false;
        }
        if (depth > 64) {
            error = "the node tree is deeper than 64 levels (a loop?)";
            return false;
        }
        // A node may be the child of many others; a tree that shares nodes at every level would
        // visit exponentially many.
        if (++visits_ > kMaxNodeVisits) {
            error = "the node tree places more than " + std::to_string(kMaxNodeVisits) +
                    " nodes (nodes shared at every level?)";
            return false;
        }
        const tinygltf::Node& node = model_.nodes[index];
        glm::mat4 world = parent * nodeMatrix(node);
        if (node.mesh >= 0) {
            if (node.mesh >= static_cast<int>(model_.meshes.size())) {
                error = "node " + std::to_string(index) + " names a missing mesh";
                return false;
            }
            if (!addMesh(model_.meshes[node.mesh], world, error)) {
                return false;
            }
        }
        for (int child : node.children) {
            if (!addNode(child, world, depth + 1, error)) {
                return false;
            }
        }
        return true;
    }

    bool addMesh(const tinygltf::Mesh& mesh, const glm::mat4& world, std::string& error) {
        for (const tinygltf::Primitive& prim : mesh.primitives) {
            int mode = prim.mode < 0 ? kModeTriangles : prim.mode;
            if (mode != kModeTriangles) {
                continue;  // points and lines have no place in a game scene
            }
            if (!addPrimitive(mesh, prim, world, error)) {
                return false;
            }
        }
        return true;
    }

    bool addPrimitive(const tinygltf::Mesh& mesh, const tinygltf::Primitive& prim,
                      const glm::mat4& world, std::string& error) {
        auto attribute = [&](const char* name) {
            auto it = prim.attributes.find(name);
            return it == prim.attributes.end() ? -1 : it->second;
        };
        const std::string where = "mesh \"" + mesh.name + "\": ";
        int posIndex = attribute("POSITION");
        if (posIndex < 0) {
            error = where + "a primitive has no POSITION";
            return false;
        }
        AccessorReader pos(model_, posIndex, error);
        if (!pos.ok()) {
            error = where + error;
            return false;
        }
        if (pos.components() != 3 || !pos.isFloat()) {
            error = where + "POSITION is not a list of float triples";
            return false;
        }
        const std::size_t count = pos.count();
        std::optional<AccessorReader> normal, uv;
        if (int n = attribute("NORMAL"); n >= 0) {
            normal.emplace(model_, n, error);
            if (!normal->ok() || normal->components() != 3 || normal->count() != count) {
                error = where + (normal->ok() ? "NORMAL does not match POSITION" : error);
                return false;
            }
        }
        if (int t = attribute("TEXCOORD_0"); t >= 0) {
            uv.emplace(model_, t, error);
            if (!uv->ok() || uv->components() != 2 || uv->count() != count) {
                error = where + (uv->ok() ? "TEXCOORD_0 does not match POSITION" : error);
                return false;
            }
        }

        // Mirroring across X turns the model from glTF's right-handed frame into ours.
        const glm::mat4 mirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
        const glm::mat4 toWorld = mirror * world;
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
        // A face is front where its file says, whatever the transform; a transform that mirrors
        // (ours always does, node scales may undo it) would turn it inside out, so swap back.
        const bool flip = glm::determinant(glm::mat3(toWorld)) < 0;

        const auto base = static_cast<std::uint32_t>(out_.vertices.size());
        for (std::size_t i = 0; i < count; ++i) {
            MeshData::Vertex v;
            glm::vec3 p(pos.readFloat(i, 0), pos.readFloat(i, 1), pos.readFloat(i, 2));
            v.position = glm::vec3(toWorld * glm::vec4(p, 1));
            if (normal) {
                glm::vec3 n(normal->readFloat(i, 0), normal->readFloat(i, 1),
                            normal->readFloat(i, 2));
                v.normal = normalMatrix * n;
                float len = glm::length(v.normal);
                v.normal = len > 1e-8f ? v.normal / len : glm::vec3(0, 1, 0);
            }
            if (uv) {
                v.uv = glm::vec2(uv->readFloat(i, 0), uv->readFloat(i, 1));
            }
            out_.vertices.push_back(v);
        }

        std::vector<std::uint32_t> local;
        if (prim.indices >= 0) {
            AccessorReader idx(model_, prim.indices, error);
            if (!idx.ok()) {
                error = where + error;
                return false;
            }
            if (idx.components() != 1 || idx.isFloat()) {
                error = where + "indices are not unsigned integers";
                return false;
            }
            local.reserve(idx.count());
            for (std::size_t i = 0; i < idx.count(); ++i) {
                std::uint32_t k = idx.readIndex(i);
                if (k >= count) {
                    error = where + "an index points past the vertex list";
                    return false;
                }
                local.push_back(k);
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                local.push_back(static_cast<std::uint32_t>(i));
            }
        }
        local.resize(local.size() / 3 * 3);

        MeshData::Part part;
        part.firstIndex = static_cast<std::uint32_t>(out_.indices.size());
        part.indexCount = static_cast<std::uint32_t>(local.size());
        for (std::size_t i = 0; i < local.size(); i += 3) {
            std::uint32_t a = local[i], b = local[i + 1], c = local[i + 2];
            if (flip) {
                std::swap(b, c);
            }
            out_.indices.insert(out_.indices.end(), {base + a, base + b, base + c});
        }
        if (!normal) {
            flatNormals(part);
        }
        if (!applyMaterial(prim.material, part, error)) {
            error = where + error;
            return false;
        }
        out_.parts.push_back(part);
        return true;
    }

    // Without normals in the file, each vertex takes the average of its faces.
    void flatNormals(const MeshData::Part& part) {
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            out_.vertices[out_.indices[i]].normal = glm::vec3(0);
        }
        for (std::uint32_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
            auto& a = out_.vertices[out_.indices[i]];
            auto& b = out_.vertices[out_.indices[i + 1]];
            auto& c = out_.vertices[out_.indices[i + 2]];
            glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            auto& n = out_.vertices[out_.indices[i]].normal;
            float len = glm::length(n);
            n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        }
    }

    bool applyMaterial(int index, MeshData::Part& part, std::string& error) {
        if (index < 0) {
            return true;
        }
        if (index >= static_cast<int>(model_.materials.size())) {
            error = "a primitive names a missing material";
            return false;
        }
        const auto& pbr = model_.materials[index].pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4) {
            part.color = glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1],
                                   pbr.baseColorFactor[2], pbr.baseColorFactor[3]);
        }
        int texture = pbr.baseColorTexture.index;
        if (texture < 0) {
            return true;
        }
        if (texture >= static_cast<int>(model_.textures.size())) {
            error = "a material names a missing texture";
            return false;
        }
        int source = model_.textures[texture].source;
        if (source < 0 || source >= static_cast<int>(model_.images.size())) {
            return true;  // a texture without a picture draws untextured
        }
        auto known = images_.find(source);
        if (known != images_.end()) {
            part.image = known->second;
            return true;
        }
        const tinygltf::Image& img = model_.images[source];
        if (img.width <= 0 || img.height <= 0 || img.component < 1 || img.component > 4 ||
            (img.bits != 8 && img.bits != 16) ||
            img.image.size() <
                static_cast<std::size_t>(img.width) * img.height * img.component * (img.bits / 8)) {
            error = "picture " + std::to_string(source) + " could not be decoded";
            return false;
        }
        Bitmap bitmap(img.width, img.height);
        auto& px = bitmap.pixels();
        const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint8_t c[4] = {0, 0, 0, 255};
            for (int k = 0; k < img.component; ++k) {
                std::size_t at = (i * img.component + k) * (img.bits / 8);
                // 16-bit channels keep their high byte (little-endian order in tinygltf's copy).
                c[k] = img.bits == 8 ? img.image[at] : img.image[at + 1];
            }
            if (img.component <= 2) {
                // Grey (and grey with alpha) spreads over the colour channels.
                std::uint8_t alpha = img.component == 2 ? c[1] : 255;
                c[1] = c[2] = c[0];
                c[3] = alpha;
            }
            std::memcpy(&px[i * 4], c, 4);
        }
        out_.images.push_back(std::move(bitmap));
        part.image = static_cast<int>(out_.images.size() - 1);
        images_[source] = part.image;
        return true;
    }

private:
    const tinygltf::Model& model_;
    MeshData& out_;
    std::unordered_map<int, int> images_;
    int visits_ = 0;
    static constexpr int kMaxNodeVisits = 100000;
};

}  // namespace

namespace {

// A model and everything it names stays below this; a bigger file is a wrong one.
constexpr std::size_t kMaxModelBytes = 256u << 20;

// tinygltf reads the files a model names (buffers, pictures) through these: only plain names
// inside the model's own folder, each read with the size limit, never a device or a folder.
struct ModelFolder {
    std::filesystem::path base;
};

bool insideFolder(const std::string& uri) {
    const std::filesystem::path path(uri);
    if (uri.empty() || path.is_absolute()) {
        return false;
    }
    for (const auto& part : path.lexically_normal()) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

std::string relativeTo(const ModelFolder& folder, const std::string& path) {
    // tinygltf joins the base folder and the name itself; take the name back apart.
    const std::string base = folder.base.string();
    if (!base.empty() && path.rfind(base, 0) == 0) {
        std::string rest = path.substr(base.size());
        while (!rest.empty() && rest.front() == '/') {
            rest.erase(0, 1);
        }
        return rest;
    }
    return path;
}

bool fileExists(const std::string& path, void* user) {
    const auto& folder = *static_cast<ModelFolder*>(user);
    if (folder.base.empty() || !insideFolder(relativeTo(folder, path))) {
        return false;
    }
    std::error_code ec;
    return std::filesystem::is_regular_file(folder.base / relativeTo(folder, path), ec);
}

std::string expandPath(const std::string& path, void*) {
    return path;
}

bool readWholeFile(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                   void* user) {
    const auto& folder = *static_cast<ModelFolder*>(user);
    const std::string name = relativeTo(folder, path);
    if (folder.base.empty() || !insideFolder(name)) {
        if (err != nullptr) {
            *err += "\"" + Log::printable(name, Log::kMaxQuotedBytes) +
                    "\" is not a file beside the model\n";
        }
        return false;
    }
    std::string bytes;
    std::string why;
    if (!TextFile::read(folder.base / name, name, kMaxModelBytes, bytes, why)) {
        if (err != nullptr) {
            *err += why + "\n";
        }
        return false;
    }
    out->assign(bytes.begin(), bytes.end());
    return true;
}

bool writeNothing(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err != nullptr) {
        *err += "models are never written\n";
    }
    return false;
}

// tinygltf walks "extras" and "extensions" recursively; text nested too deep is refused first.
std::size_t tooDeepAt(const unsigned char* data, std::size_t size, bool binary) {
    std::string_view json(reinterpret_cast<const char*>(data), size);
    if (binary) {
        // A .glb starts with a 12-byte header, then the JSON chunk's length and type.
        if (size < 20) {
            return std::string_view::npos;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, data + 12, 4);
        json = json.substr(20, std::min<std::size_t>(length, size - 20));
    }
    return JsonText::tooDeepAt(json, 64);
}

}  // namespace

bool GltfLoader::load(const std::filesystem::path& file, MeshData& out, std::string& error) {
    const std::string name = Log::printable(file.string(), 512);
    std::string ext = file.extension().string();
    for (char& c : ext) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        error = name + ": no such model file";
        return false;
    }
    std::string bytes;
    if (!TextFile::read(file, name, kMaxModelBytes, bytes, error)) {
        return false;
    }
    return loadMemory(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      ext == ".glb", file.parent_path(), out, error);
}

bool GltfLoader::loadMemory(const std::string& shownName, const unsigned char* data,
                            std::size_t size, bool binary, const std::filesystem::path& folder,
                            MeshData& out, std::string& error) {
    const std::string name = Log::printable(shownName, 512);
    if (tooDeepAt(data, size, binary) != std::string_view::npos) {
        error = name + ": not a readable glTF 2.0 model (its JSON is nested deeper than 64 levels)";
        return false;
    }
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    ModelFolder base{folder.empty() ? std::filesystem::path() : std::filesystem::absolute(folder)};
    loader.SetFsCallbacks({&fileExists, &expandPath, &readWholeFile, &writeNothing, &base});
    std::string err, warn;
    const std::string baseDir = base.base.string();
    bool ok = false;
    try {
        ok = binary ? loader.LoadBinaryFromMemory(&model, &err, &warn, data,
                                                  static_cast<unsigned int>(size), baseDir)
                    : loader.LoadASCIIFromString(&model, &err, &warn,
                                                 reinterpret_cast<const char*>(data),
                                                 static_cast<unsigned int>(size), baseDir);
    } catch (const std::exception& e) {
        err = e.what();
        ok = false;
    }
    if (!ok) {
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) {
            err.pop_back();
        }
        error = name + ": not a readable glTF 2.0 model (" +
                (err.empty() ? std::string("unknown") : Log::printable(err, 400)) + ")";
        return false;
    }
    MeshData mesh;
    Builder builder(model, mesh);
    std::string why;
    bool built = true;
    if (!model.scenes.empty()) {
        int scene =
            model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
                ? model.defaultScene
                : 0;
        for (int root : model.scenes[scene].nodes) {
            if (!(built = builder.addNode(root, glm::mat4(1), 0, why))) {
                break;
            }
        }
    } else {
        for (const auto& m : model.meshes) {
            if (!(built = builder.addMesh(m, glm::mat4(1), why))) {
                break;
            }
        }
    }
    if (!built) {
        error = name + ": " + why;
        return false;
    }
    if (mesh.indices.empty()) {
        error = name + ": the model holds no triangles";
        return false;
    }
    mesh.computeBounds();
    out = std::move(mesh);
    return true;
}

}  // namespace platform
