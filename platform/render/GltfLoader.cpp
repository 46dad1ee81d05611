/*
 * Reads glTF models, as text or .glb, into a mesh to draw or a rig to animate. tinygltf parses the
 * bytes, with file access narrowed to the model's folder; Layout then walks the default scene and
 * settles nodes, skins and palette places. Builder bakes the mesh nodes into one vertex and index
 * list, or readAnimations turns the channels into the rig's. Both routes run the same Layout, so
 * skin numbers in a mesh fit the rig of the same file. glTF's right-handed frame is mirrored
 * across X on the way, and the caller's object changes only on success.
 */
#include "platform/render/GltfLoader.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

// Debian ships tinygltf as a shared library: the declarations only, no implementation here.
#include <tiny_gltf.h>

namespace platform {
namespace {

constexpr int kModeTriangles = 4;

// Bytes in one component, or 0 for a type not handled here (double, for one); AccessorReader turns
// the 0 into an error.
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

// Components in one element. The 2x2 and 3x3 matrices give 0 and are refused: their columns can be
// padded in the file, which the reader's plain element arithmetic does not cover.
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
        case TINYGLTF_TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

// Reads accessor data as floats or integers, checking every byte range against its buffer, so a
// damaged file is an error message instead of a read past the end.
class AccessorReader {
public:
    // Follows the chain from accessor to buffer view to buffer before it takes a pointer. On
    // failure `error` holds the reason and ok() stays false; the read methods must not be called
    // then, as data_ is still null.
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
        // A zero byteStride means the elements are packed tightly, so the step is the element's
        // own size: 12 bytes for a triple of floats.
        stride_ =
            view.byteStride != 0 ? view.byteStride : static_cast<std::size_t>(size_ * components_);
        count_ = a.count;
        std::size_t start = view.byteOffset + a.byteOffset;
        // The last element needs only its own bytes and not a whole stride. Ten float triples
        // packed tightly take 12 * 9 + 12 = 120 bytes; interleaved at a stride of 32 they take 32
        // * 9 + 12 = 300.
        std::size_t need =
            count_ == 0 ? 0
                        : stride_ * (count_ - 1) + static_cast<std::size_t>(size_) * components_;
        // Compared with the buffer and with the view, since a view may be shorter than the buffer
        // it lies in.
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

    // Reads one component as a float. Normalized integers become fractions: an unsigned byte 255
    // gives 1, and a signed byte gives -1 for both -127 and -128, because the lower value is
    // clamped. Neither argument is checked, so the caller keeps `element` below count() and
    // `component` below components().
    float readFloat(std::size_t element, int component) const {
        const unsigned char* p = data_ + element * stride_ + component * size_;
        switch (type_) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float f;
                // Copied out rather than read through a cast pointer, since the offsets in the
                // file need not be aligned for a float.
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

    // Reads a one-component element as an unsigned integer. Signed and float types give
    // UINT32_MAX, which addPrimitive's check against the vertex count then refuses.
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
    // Points into the model's own buffer, so the reader must not outlive the model or see its
    // buffers resized.
    const unsigned char* data_ = nullptr;
    std::size_t stride_ = 0;
    std::size_t count_ = 0;
    int size_ = 0;
    int components_ = 0;
    int type_ = 0;
    bool normalized_ = false;
    bool ok_ = false;
};

// Mirroring across X turns glTF's right-handed frame into ours. A node's placement, a key of an
// animation and a bind matrix all turn the same way: M * m * M, as M is its own inverse.
const glm::mat4 kMirror = glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));

// For places and offsets. Scales have no such function because an axis-aligned scale is unchanged
// by mirroring on both sides: the two signs cancel.
glm::vec3 mirrored(const glm::vec3& v) {
    return {-v.x, v.y, v.z};
}

// A rotation seen in the mirror keeps its angle and turns about the mirrored axis, negated
// (an axis is a pseudo-vector): (x, y, z, w) becomes (x, -y, -z, w).
glm::quat mirrored(const glm::quat& q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}

// Used for inverse bind matrices, which come as whole matrices. In a product of mirrored matrices
// the inner mirrors cancel, so (M a M)(M b M) is M (a b) M.
glm::mat4 mirrored(const glm::mat4& m) {
    return kMirror * m * kMirror;
}

// A node's local matrix in glTF's own frame, not mirrored. An explicit matrix wins over the
// separate fields; both glTF and glm store columns first, so the 16 numbers copy straight across.
// Otherwise the result is T * R * S, with a missing field left out as identity.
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
        // mat4_cast expects a unit quaternion; a longer or shorter one would distort the rotation.
        m *= glm::mat4_cast(glm::normalize(q));
    }
    if (node.scale.size() == 3) {
        m = glm::scale(m, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    }
    return m;
}

// Scales first, then rotates, then moves: the order in which glTF composes a node.
glm::mat4 trs(const glm::vec3& t, const glm::quat& r, const glm::vec3& s) {
    return glm::scale(glm::translate(glm::mat4(1), t) * glm::mat4_cast(r), s);
}

bool hasAttribute(const tinygltf::Primitive& prim, const char* name) {
    return prim.attributes.find(name) != prim.attributes.end();
}

// A negative mode counts as not given, and glTF's default is triangles. Strips and fans have modes
// of their own and give false.
bool isTriangles(const tinygltf::Primitive& prim) {
    return (prim.mode < 0 ? kModeTriangles : prim.mode) == kModeTriangles;
}

// Reading a model for its rig only: pictures are not decoded.
bool skipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int,
               const unsigned char*, int, void*) {
    // True tells tinygltf that the picture is dealt with; false would count as a failed picture.
    return true;
}

// A model and everything it names stays below this; a bigger file is a wrong one.
constexpr std::size_t kMaxModelBytes = 256u << 20;

// tinygltf reads the files a model names (buffers, pictures) through these: only plain names
// inside the model's own folder, each read with the size limit, never a device or a folder.
struct ModelFolder {
    // Absolute when set; an empty path makes both fileExists and readWholeFile refuse whatever
    // name they get.
    std::filesystem::path base;
};

// Judges the name after normalising it, so "a/../b.bin" passes as "b.bin" while "a/../../b.bin"
// becomes "../b.bin" and is refused.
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
    // With base "/models/fox", the path "/models/fox/skin.png" gives "skin.png". A path that does
    // not begin with the base comes back whole, for insideFolder to judge.
    if (!base.empty() && path.rfind(base, 0) == 0) {
        std::string rest = path.substr(base.size());
        while (!rest.empty() && rest.front() == '/') {
            rest.erase(0, 1);
        }
        return rest;
    }
    return path;
}

// Answers tinygltf's question whether a file is there. It puts the name to the same test as
// readWholeFile, so a name that would not be read looks missing here.
bool fileExists(const std::string& path, void* user) {
    const auto& folder = *static_cast<ModelFolder*>(user);
    if (folder.base.empty() || !insideFolder(relativeTo(folder, path))) {
        return false;
    }
    std::error_code ec;
    // The error_code form turns a disk error into false instead of an exception thrown through
    // tinygltf.
    return std::filesystem::is_regular_file(folder.base / relativeTo(folder, path), ec);
}

// Hands the path back untouched: no `~` or environment variable in a model's text is expanded.
std::string expandPath(const std::string& path, void*) {
    return path;
}

// Loads a buffer or picture the model names. `err` is appended to, not replaced, so messages
// already in it are kept; each one added ends with a newline, and readModelMemory trims the last.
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

// tinygltf's callback set has a slot for writing; this fills it and always fails.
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
            // Too short to hold both headers, so there is no JSON to measure; the parser is left
            // to report the file.
            return std::string_view::npos;
        }
        std::uint32_t length = 0;
        std::memcpy(&length, data + 12, 4);
        // 20 is the 12-byte header plus the chunk's 4-byte length and 4-byte type. The length
        // comes from the file, so it is cut to the bytes that follow: a 100-byte file claiming
        // 5000 is searched for 80.
        json = json.substr(20, std::min<std::size_t>(length, size - 20));
    }
    return JsonText::tooDeepAt(json, 64);
}

// Reads a model from its bytes; `pixels` false leaves its pictures undecoded (a rig needs none).
// The files it names come from `folder` alone (see ModelFolder); an empty one allows none.
bool readModelMemory(const std::string& name, const unsigned char* data, std::size_t size,
                     bool binary, const std::filesystem::path& folder, bool pixels,
                     tinygltf::Model& model, std::string& error) {
    // Must come before the loader sees the data, since its recursion is what the depth limit
    // guards.
    if (tooDeepAt(data, size, binary) != std::string_view::npos) {
        error = name + ": not a readable glTF 2.0 model (its JSON is nested deeper than 64 levels)";
        return false;
    }
    // The loader takes its size as an unsigned int; without this test the casts below could drop
    // high bits.
    if (size > std::numeric_limits<unsigned int>::max()) {
        error = name + ": not a readable glTF 2.0 model (too big)";
        return false;
    }
    tinygltf::TinyGLTF loader;
    if (!pixels) {
        loader.SetImageLoader(&skipImage, nullptr);
    }
    // Absolute, so that the folder handed to tinygltf as text is the same string relativeTo
    // strips, whatever the working directory. The callbacks hold a pointer to `base`, so it has to
    // live until the load returns.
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
        // An exception out of the parser becomes an ordinary failure, so callers need to look only
        // at the result.
        err = e.what();
        ok = false;
    }
    if (!ok) {
        // Messages can end in newlines; trimmed, the text fits inside the parentheses below.
        while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) {
            err.pop_back();
        }
        error = name + ": not a readable glTF 2.0 model (" +
                (err.empty() ? std::string("unknown") : Log::printable(err, 400)) + ")";
        return false;
    }
    return true;
}

// Reads a model file whole (with the size limit) and then from memory, its files beside it.
bool readModel(const std::filesystem::path& file, bool pixels, tinygltf::Model& model,
               std::string& error) {
    const std::string name = Log::printable(file.string(), 512);
    std::string ext = file.extension().string();
    for (char& c : ext) {
        // Lower case, so that ".GLB" counts as binary too; the inner cast keeps tolower from
        // getting a negative value for a non-ASCII byte.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::error_code ec;
    // Asked first, to give a missing file its own plain message.
    if (!std::filesystem::exists(file, ec)) {
        error = name + ": no such model file";
        return false;
    }
    std::string bytes;
    if (!TextFile::read(file, name, kMaxModelBytes, bytes, error)) {
        return false;
    }
    // A file with an extension other than .glb is parsed as JSON text.
    return readModelMemory(name, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                           ext == ".glb", file.parent_path(), pixels, model, error);
}

// The node tree of the default scene, its skins, and how each mesh node is drawn. Both loads
// build it the same way, so a mesh and a rig read from one file agree on the skins and on where
// each skin's joint matrices sit in the palette.
class Layout {
public:
    enum class Draw {
        Static,     // baked at its node's place, drawn by the renderer's node alone
        Rigid,      // baked at its rest place, then moved with its own node (a one-joint skin)
        Skinned,    // bent by its skin
        Unskinned,  // a skin the renderer cannot bend: drawn in its bind pose
    };
    // One placing of a mesh: a mesh named by two nodes gets two of these. The default values
    // (identity, Static, no skin) also serve Builder for a file without scenes.
    struct MeshNode {
        int gltfNode = -1;
        glm::mat4 world{1};  // in glTF's frame
        Draw draw = Draw::Static;
        // The rig's skin number, equal to glTF's; stays -1 for an Unskinned node.
        int skin = -1;
        int rigidSkin = -1;  // for the primitives of a skinned mesh that carry no weights
    };

    explicit Layout(const tinygltf::Model& model) : model_(model) {}

    // Fills the rig's nodes and skins in an order the steps depend on: the walk gives nodes their
    // numbers, rest places need the nodes, rigid skins need the rest places, and the palette is
    // laid out last, when the list of skins is complete. A model without scenes gets no nodes, and
    // its skins then count as not drawable.
    bool build(ModelRig& rig, std::string& error) {
        nodeIndex_.assign(model_.nodes.size(), -1);
        if (!model_.scenes.empty()) {
            // A missing or out-of-range default scene falls back to the first one.
            int scene = model_.defaultScene >= 0 &&
                                model_.defaultScene < static_cast<int>(model_.scenes.size())
                            ? model_.defaultScene
                            : 0;
            for (int root : model_.scenes[static_cast<std::size_t>(scene)].nodes) {
                if (!visit(rig, root, -1, glm::mat4(1), 0, error)) {
                    return false;
                }
            }
        }
        // One pass is enough because visit adds a parent before its children, so the parent's
        // entry is already filled. The places are rebuilt from the stored translation, rotation
        // and scale, in our frame, not from the matrices of the file.
        restWorld_.resize(rig.nodes.size());
        for (std::size_t i = 0; i < rig.nodes.size(); ++i) {
            const ModelRig::Node& n = rig.nodes[i];
            glm::mat4 local = trs(n.translation, n.rotation, n.scale);
            restWorld_[i] =
                n.parent < 0 ? local : restWorld_[static_cast<std::size_t>(n.parent)] * local;
        }
        // Runs before a rigid skin is added, so that the first rig skins keep the numbers glTF
        // gave them.
        if (!readSkins(rig, error)) {
            return false;
        }
        // One animation or one skinned mesh node is enough to turn the plain mesh nodes Rigid:
        // they may hang from a node that moves and have to follow it. With neither, they stay
        // Static and need no palette.
        bool animated = !model_.animations.empty();
        for (const MeshNode& m : meshNodes_) {
            animated = animated || model_.nodes[static_cast<std::size_t>(m.gltfNode)].skin >= 0;
        }
        // Several meshes can share a skin; its warning is given once.
        std::set<int> reported;
        for (MeshNode& m : meshNodes_) {
            const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(m.gltfNode)];
            if (node.skin >= 0 && node.skin < static_cast<int>(model_.skins.size())) {
                const ModelRig::Skin& skin = rig.skins[static_cast<std::size_t>(node.skin)];
                if (!skin.drawable) {
                    m.draw = Draw::Unskinned;
                    if (reported.insert(node.skin).second) {
                        warnings_.push_back(
                            "skin \"" + skin.name + "\" has " + std::to_string(skin.joints.size()) +
                            " joints, more than the " + std::to_string(MeshData::kMaxJoints) +
                            " the renderer bends (or names a node outside the scene); its "
                            "meshes are drawn unskinned, in their bind pose");
                    }
                    // Both skin numbers stay -1, which keeps the builder from giving this mesh's
                    // parts a skin.
                    continue;
                }
                m.draw = Draw::Skinned;
                m.skin = node.skin;
                bool unweighted = false;
                for (const tinygltf::Primitive& prim :
                     model_.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                    // A primitive needs both attributes to be bent; having just one of them counts
                    // as unweighted.
                    unweighted =
                        unweighted || (isTriangles(prim) && (!hasAttribute(prim, "JOINTS_0") ||
                                                             !hasAttribute(prim, "WEIGHTS_0")));
                }
                if (unweighted) {
                    // One rigid skin serves all unweighted primitives of this mesh node. The call
                    // grows rig.skins, so the reference `skin` above must not be used after it.
                    m.rigidSkin = addRigidSkin(rig, m.gltfNode);
                }
            } else if (animated) {
                m.draw = Draw::Rigid;
                m.rigidSkin = addRigidSkin(rig, m.gltfNode);
            }
        }
        // Only drawable skins take places. A skin of 20 joints, then one not drawable, then a
        // rigid one give firstJoint 0 and 20 to the first and last, and a palette of 21. meshFrom
        // fills restPalette in this same order.
        rig.paletteSize = 0;
        for (ModelRig::Skin& skin : rig.skins) {
            if (skin.drawable) {
                skin.firstJoint = rig.paletteSize;
                rig.paletteSize += static_cast<std::uint32_t>(skin.joints.size());
            }
        }
        return true;
    }

    const std::vector<MeshNode>& meshNodes() const { return meshNodes_; }
    const std::vector<std::string>& warnings() const { return warnings_; }
    /// The rig's index of a glTF node, or -1 for a node outside the default scene.
    int rigIndex(int gltfNode) const {
        return gltfNode >= 0 && gltfNode < static_cast<int>(nodeIndex_.size())
                   ? nodeIndex_[static_cast<std::size_t>(gltfNode)]
                   : -1;
    }
    /// A rig node's place in the model at rest, in our frame.
    const glm::mat4& restWorld(int rigNode) const {
        return restWorld_[static_cast<std::size_t>(rigNode)];
    }

private:
    // Adds a node and then everything below it, depth first, so a parent's rig number is smaller
    // than its children's. `parentWorld` and the world kept for a mesh stay in glTF's frame; what
    // goes into the rig is mirrored. False abandons the whole load.
    bool visit(ModelRig& rig, int index, int parent, const glm::mat4& parentWorld, int depth,
               std::string& error) {
        if (index < 0 || index >= static_cast<int>(model_.nodes.size())) {
            error = "node " + std::to_string(index) + " does not exist";
            return false;
        }
        // Bounds the recursion, and with it the stack; the roots are at depth 0.
        if (depth > 256) {
            error = "the node tree is deeper than 256 levels";
            return false;
        }
        // Each node is reached once, so this bounds the tree's size as well: a model placing more
        // nodes than this is a wrong file, not a character.
        if (++visits_ > kMaxNodeVisits) {
            error = "the node tree places more than " + std::to_string(kMaxNodeVisits) + " nodes";
            return false;
        }
        // Catches a node shared by two parents and also a loop: the number is set before the
        // children are visited, so a node naming its own ancestor finds it already placed.
        if (nodeIndex_[static_cast<std::size_t>(index)] >= 0) {
            error = "node " + std::to_string(index) + " is reached twice in the node tree";
            return false;
        }
        const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(index)];
        const int self = static_cast<int>(rig.nodes.size());
        nodeIndex_[static_cast<std::size_t>(index)] = self;
        ModelRig::Node n;
        n.name = node.name.empty() ? "Node" + std::to_string(index) : node.name;
        n.parent = parent;
        glm::mat4 local = nodeMatrix(node);
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::vec3 t, s;
        glm::quat r;
        // The rig keeps translation, rotation and scale apart, so a matrix has to be split. Skew
        // and perspective are dropped from the rig, while `local` keeps them for the world matrix
        // below.
        if (node.matrix.size() == 16 && glm::decompose(local, s, r, t, skew, perspective)) {
            n.translation = t;
            n.rotation = glm::normalize(r);
            n.scale = s;
        } else {
            if (node.translation.size() == 3) {
                n.translation =
                    glm::vec3(node.translation[0], node.translation[1], node.translation[2]);
            }
            if (node.rotation.size() == 4) {
                n.rotation = glm::normalize(glm::quat(
                    static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                    static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
            }
            if (node.scale.size() == 3) {
                n.scale = glm::vec3(node.scale[0], node.scale[1], node.scale[2]);
            }
        }
        // Scale does not change under the mirror, so only these two turn.
        n.translation = mirrored(n.translation);
        n.rotation = mirrored(n.rotation);
        rig.nodes.push_back(std::move(n));
        glm::mat4 world = parentWorld * local;
        if (node.mesh >= 0) {
            // Checked here so that later code can index model_.meshes by node.mesh without a test
            // of its own.
            if (node.mesh >= static_cast<int>(model_.meshes.size())) {
                error = "node " + std::to_string(index) + " names a missing mesh";
                return false;
            }
            MeshNode m;
            m.gltfNode = index;
            m.world = world;
            meshNodes_.push_back(m);
        }
        for (int child : node.children) {
            if (!visit(rig, child, self, world, depth + 1, error)) {
                return false;
            }
        }
        return true;
    }

    // Adds one rig skin for each glTF skin, drawable or not, so a skin keeps its number. Only an
    // unusable matrix accessor fails the load; a skin that cannot be bent is kept and marked.
    bool readSkins(ModelRig& rig, std::string& error) {
        for (std::size_t k = 0; k < model_.skins.size(); ++k) {
            const tinygltf::Skin& s = model_.skins[k];
            ModelRig::Skin skin;
            skin.name = s.name.empty() ? "Skin" + std::to_string(k) : s.name;
            skin.drawable = !s.joints.empty() && s.joints.size() <= MeshData::kMaxJoints;
            for (int joint : s.joints) {
                int j = rigIndex(joint);
                skin.drawable = skin.drawable && j >= 0;
                // A joint outside the scene gets node 0 as a filler, to keep the list as long as
                // the matrices; the skin is already marked not drawable, so the filler does not
                // reach the palette.
                skin.joints.push_back(std::max(j, 0));
            }
            // glTF lets the matrices be absent, which means identity for each joint.
            skin.inverseBind.assign(skin.joints.size(), glm::mat4(1));
            if (s.inverseBindMatrices >= 0) {
                AccessorReader ibm(model_, s.inverseBindMatrices, error);
                // More matrices than joints are accepted and the surplus is ignored; fewer are an
                // error.
                if (!ibm.ok() || ibm.components() != 16 || !ibm.isFloat() ||
                    ibm.count() < skin.joints.size()) {
                    error = "skin \"" + skin.name + "\": " +
                            (ibm.ok() ? "inverseBindMatrices is not one 4x4 float matrix a joint"
                                      : error);
                    return false;
                }
                for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                    glm::mat4 m;
                    for (int c = 0; c < 16; ++c) {
                        glm::value_ptr(m)[c] = ibm.readFloat(j, c);
                    }
                    // Mirrored like the nodes, so joint place times inverse bind times mirrored
                    // vertex equals the mirror of glTF's own result.
                    skin.inverseBind[j] = mirrored(m);
                }
            }
            // Joints of a skin that will not be drawn are not flagged on its account.
            if (skin.drawable) {
                for (int j : skin.joints) {
                    rig.nodes[static_cast<std::size_t>(j)].joint = true;
                }
            }
            rig.skins.push_back(std::move(skin));
        }
        return true;
    }

    // Makes a one-joint skin for a mesh node, with the inverse of its rest place as bind matrix.
    // At rest the two cancel and the baked vertices stay put. With the node at x 3 and a vertex
    // baked at x 4, moving the node to x 5 carries the vertex to 5 + (4 - 3) = 6. Returns the new
    // skin's number. The node must be part of the scene, which holds for the entries of
    // meshNodes_.
    int addRigidSkin(ModelRig& rig, int gltfNode) {
        int node = rigIndex(gltfNode);
        ModelRig::Skin skin;
        skin.name = rig.nodes[static_cast<std::size_t>(node)].name;
        skin.joints = {node};
        skin.inverseBind = {glm::inverse(restWorld(node))};
        rig.nodes[static_cast<std::size_t>(node)].joint = true;
        rig.skins.push_back(std::move(skin));
        return static_cast<int>(rig.skins.size() - 1);
    }

    static constexpr int kMaxNodeVisits = 100000;

    const tinygltf::Model& model_;
    // Maps a glTF node number to a rig number; -1 until visit reaches the node.
    std::vector<int> nodeIndex_;
    int visits_ = 0;
    // Indexed by rig number and filled by build, so restWorld() has to wait for it.
    std::vector<glm::mat4> restWorld_;
    std::vector<MeshNode> meshNodes_;
    std::vector<std::string> warnings_;
};

// Turns the file's animations into rig channels in our frame. A channel that cannot be read is
// left out with a warning; the rest of its animation still plays.
void readAnimations(const tinygltf::Model& model, const Layout& layout, ModelRig& rig) {
    // One warning covers all channels in the file with a path other than the three handled ones,
    // however many there are.
    bool reportedWeights = false;
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const tinygltf::Animation& anim = model.animations[a];
        ModelRig::Animation out;
        out.name = anim.name.empty() ? "Animation" + std::to_string(a) : anim.name;
        const std::string where = "animation \"" + out.name + "\": ";
        for (std::size_t c = 0; c < anim.channels.size(); ++c) {
            const tinygltf::AnimationChannel& ch = anim.channels[c];
            const std::string at = where + "channel " + std::to_string(c) + ": ";
            ModelRig::Channel channel;
            int size = 3;
            if (ch.target_path == "translation") {
                channel.path = ModelRig::Path::Translation;
            } else if (ch.target_path == "rotation") {
                channel.path = ModelRig::Path::Rotation;
                size = 4;
            } else if (ch.target_path == "scale") {
                channel.path = ModelRig::Path::Scale;
            } else {
                if (!reportedWeights) {
                    rig.warnings.push_back(at + "animates \"" + ch.target_path +
                                           "\"; only node translation, rotation and scale move");
                    reportedWeights = true;
                }
                continue;
            }
            // An animation may target a node outside the default scene, which has no rig number.
            channel.node = layout.rigIndex(ch.target_node);
            if (channel.node < 0) {
                rig.warnings.push_back(at + "its node is not part of the model's scene");
                continue;
            }
            if (ch.sampler < 0 || ch.sampler >= static_cast<int>(anim.samplers.size())) {
                rig.warnings.push_back(at + "names a missing sampler");
                continue;
            }
            const tinygltf::AnimationSampler& sampler =
                anim.samplers[static_cast<std::size_t>(ch.sampler)];
            // LINEAR, and an unknown word as well, leaves the channel's default interpolation in
            // place.
            if (sampler.interpolation == "STEP") {
                channel.interpolation = ModelRig::Interpolation::Step;
            } else if (sampler.interpolation == "CUBICSPLINE") {
                channel.interpolation = ModelRig::Interpolation::CubicSpline;
            }
            // A cubic spline stores three entries a key: the incoming tangent, the value and the
            // outgoing tangent. Five key times then need 15 outputs, against 5 for the other
            // modes.
            const std::size_t perKey =
                channel.interpolation == ModelRig::Interpolation::CubicSpline ? 3 : 1;
            std::string error;
            AccessorReader input(model, sampler.input, error);
            if (!input.ok() || input.components() != 1 || !input.isFloat()) {
                rig.warnings.push_back(at + (input.ok() ? "key times are not floats" : error));
                continue;
            }
            AccessorReader output(model, sampler.output, error);
            // A channel without keys is refused here too, so channel.times.back() below has an
            // element to return.
            if (!output.ok() || output.components() != size ||
                output.count() != input.count() * perKey || input.count() == 0) {
                rig.warnings.push_back(
                    at + (output.ok() ? "key values do not match the key times" : error));
                continue;
            }
            bool good = true;
            // Minus infinity lets the first key pass whatever its finite time. Equal times in a
            // row are allowed, only a step back is not.
            float last = -std::numeric_limits<float>::infinity();
            for (std::size_t k = 0; k < input.count() && good; ++k) {
                float t = input.readFloat(k, 0);
                good = std::isfinite(t) && t >= last;
                last = t;
                channel.times.push_back(t);
            }
            for (std::size_t k = 0; k < output.count() && good; ++k) {
                float v[4];
                for (int i = 0; i < size; ++i) {
                    v[i] = output.readFloat(k, i);
                    good = good && std::isfinite(v[i]);
                }
                // The same sign changes as the mirrored() functions make, on raw numbers: x for a
                // translation, y and z for a rotation stored x, y, z, w. Spline tangents are
                // entries here too and turn the same way as the values.
                if (channel.path == ModelRig::Path::Translation) {
                    v[0] = -v[0];
                } else if (channel.path == ModelRig::Path::Rotation) {
                    v[1] = -v[1];
                    v[2] = -v[2];
                }
                // Stored flat: a rotation with two linear keys takes 8 floats.
                channel.values.insert(channel.values.end(), v, v + size);
            }
            if (!good) {
                rig.warnings.push_back(at +
                                       "holds key times that go back or numbers that are "
                                       "not finite");
                continue;
            }
            // Reached only by accepted channels, so neither the length nor the `animated` mark
            // comes from a channel that was left out. The animation lasts until the latest final
            // key among them.
            out.length = std::max(out.length, channel.times.back());
            rig.nodes[static_cast<std::size_t>(channel.node)].animated = true;
            out.channels.push_back(std::move(channel));
        }
        if (out.channels.empty() && !anim.channels.empty()) {
            rig.warnings.push_back(where + "moves nothing that can be animated");
        }
        // Kept even when it has no channels, so its number stays the same as in the file.
        rig.animations.push_back(std::move(out));
    }
}

// Bakes the mesh nodes into one MeshData: vertices are moved to their place and mirrored, and each
// triangle primitive becomes a part with its own index range, colour, picture and skin. It holds
// references, so the model, layout, rig and output must outlive it. After an error the output is
// half filled; meshFrom gives it a local mesh and drops that on failure.
class Builder {
public:
    Builder(const tinygltf::Model& model, const Layout& layout, const ModelRig& rig, MeshData& out)
        : model_(model), layout_(layout), rig_(rig), out_(out) {}

    bool addAll(std::string& error) {
        if (model_.scenes.empty()) {
            // Without a scene every mesh stands at the origin.
            for (const auto& m : model_.meshes) {
                if (!addMesh(m, Layout::MeshNode{}, error)) {
                    return false;
                }
            }
            return true;
        }
        // A mesh named by several nodes is baked once for each of them.
        for (const Layout::MeshNode& m : layout_.meshNodes()) {
            const tinygltf::Node& node = model_.nodes[static_cast<std::size_t>(m.gltfNode)];
            if (!addMesh(model_.meshes[static_cast<std::size_t>(node.mesh)], m, error)) {
                return false;
            }
        }
        return true;
    }

    // Tells meshFrom whether to keep the skin data; meaningful after addAll.
    bool usesSkins() const { return usesSkins_; }

private:
    bool addMesh(const tinygltf::Mesh& mesh, const Layout::MeshNode& node, std::string& error) {
        for (const tinygltf::Primitive& prim : mesh.primitives) {
            if (!isTriangles(prim)) {
                continue;  // points and lines have no place in a game scene
            }
            if (!addPrimitive(mesh, prim, node, error)) {
                return false;
            }
        }
        return true;
    }

    // Appends one primitive: checks its accessors, chooses placement and skin, writes the
    // vertices, then the indices, then normals if the file has none, then the material. The
    // attributes read must match POSITION in count, since one index addresses them all.
    bool addPrimitive(const tinygltf::Mesh& mesh, const tinygltf::Primitive& prim,
                      const Layout::MeshNode& node, std::string& error) {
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
        // Further down an empty optional means that the attribute is absent or, for the last two,
        // that no weights are to be read.
        std::optional<AccessorReader> normal, uv, joints, weights;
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

        // Where the vertices go and which skin (if any) bends them afterwards.
        glm::mat4 world = node.world;
        int skin = -1;
        switch (node.draw) {
            case Layout::Draw::Static:
                break;
            case Layout::Draw::Rigid:
                skin = node.rigidSkin;
                break;
            case Layout::Draw::Skinned:
                if (attribute("JOINTS_0") >= 0 && attribute("WEIGHTS_0") >= 0) {
                    // A skinned mesh sits in its bind pose; its own node's placement does not
                    // apply, only the joints' do.
                    world = glm::mat4(1);
                    skin = node.skin;
                } else {
                    // There are no weights to bend by, so the primitive is baked at the node's
                    // place and moves with the node.
                    skin = node.rigidSkin;
                }
                break;
            case Layout::Draw::Unskinned:
                world = glm::mat4(1);
                break;
        }
        // True only for the file's own skin. A rigid skin has a different number, as it was added
        // after the file's skins, and a Rigid node keeps node.skin at -1.
        const bool weighted = skin >= 0 && skin == node.skin;
        if (weighted) {
            joints.emplace(model_, attribute("JOINTS_0"), error);
            if (!joints->ok() || joints->components() != 4 || joints->isFloat() ||
                joints->count() != count) {
                error =
                    where + (joints->ok() ? "JOINTS_0 is not four joint numbers a vertex" : error);
                return false;
            }
            weights.emplace(model_, attribute("WEIGHTS_0"), error);
            if (!weights->ok() || weights->components() != 4 || weights->count() != count) {
                error = where + (weights->ok() ? "WEIGHTS_0 is not four weights a vertex" : error);
                return false;
            }
        }
        const std::size_t skinJoints =
            skin >= 0 ? rig_.skins[static_cast<std::size_t>(skin)].joints.size() : 0;

        // node.world is in glTF's frame, so the mirror is applied here, last and once.
        const glm::mat4 toWorld = kMirror * world;
        // Normals need the inverse transpose: under a scale of 2 along x, the normal (1, 1, 0) of
        // a slanted face has to become (0.5, 1, 0) to stay at right angles to it.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toWorld)));
        // A face is front where its file says, whatever the transform; a transform that mirrors
        // (ours always does, node scales may undo it) would turn it inside out, so swap back.
        const bool flip = glm::determinant(glm::mat3(toWorld)) < 0;

        // A primitive's indices count from its own first vertex. With 24 vertices already in the
        // list, its index 3 is stored as 27.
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
                // A normal of almost no length becomes straight up instead of being divided by
                // nearly zero.
                v.normal = len > 1e-8f ? v.normal / len : glm::vec3(0, 1, 0);
            }
            if (uv) {
                v.uv = glm::vec2(uv->readFloat(i, 0), uv->readFloat(i, 1));
            }
            out_.vertices.push_back(v);
            MeshData::SkinWeights w;
            if (weighted) {
                float sum = 0;
                for (int k = 0; k < 4; ++k) {
                    float joint = joints->readFloat(i, k);
                    // Negative weights count as 0. NaN and plus infinity come through max
                    // unchanged and are set to 0 by the next test.
                    float weight = std::max(weights->readFloat(i, k), 0.0f);
                    if (!std::isfinite(weight)) {
                        weight = 0;
                    }
                    // A slot whose weight is 0 may hold a meaningless joint number, so only slots
                    // that pull are checked; the others get joint 0 below.
                    if (weight > 0 && !(joint < static_cast<float>(skinJoints))) {
                        error = where + "JOINTS_0 names joint " +
                                std::to_string(static_cast<long>(joint)) + " of a skin with " +
                                std::to_string(skinJoints);
                        return false;
                    }
                    w.joints[k] = weight > 0 ? static_cast<std::uint8_t>(joint) : 0;
                    w.weights[k] = weight;
                    sum += weight;
                }
                for (float& weight : w.weights) {
                    // Scaled to add up to 1: weights 2, 1, 1, 0 become 0.5, 0.25, 0.25, 0.
                    weight = sum > 0 ? weight / sum : 0;
                }
                if (sum <= 0) {
                    w.weights[0] = 1;  // a vertex nothing pulls follows the skin's first joint
                }
            }
            // One entry for each vertex, weighted or not, keeps this list in step with
            // out_.vertices when primitives of both kinds share a mesh.
            out_.skinWeights.push_back(w);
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
                // Tested against this primitive's own vertex count, before `base` is added, so an
                // index cannot reach into another primitive's vertices.
                if (k >= count) {
                    error = where + "an index points past the vertex list";
                    return false;
                }
                local.push_back(k);
            }
        } else {
            // Without indices the vertices themselves form the triangles, three by three in file
            // order.
            for (std::size_t i = 0; i < count; ++i) {
                local.push_back(static_cast<std::uint32_t>(i));
            }
        }
        // Drops an unfinished last triangle: 8 indices become 6, so the loop below may read i + 2.
        local.resize(local.size() / 3 * 3);

        MeshData::Part part;
        part.firstIndex = static_cast<std::uint32_t>(out_.indices.size());
        part.indexCount = static_cast<std::uint32_t>(local.size());
        part.skin = skin;
        usesSkins_ = usesSkins_ || skin >= 0;
        for (std::size_t i = 0; i < local.size(); i += 3) {
            std::uint32_t a = local[i], b = local[i + 1], c = local[i + 2];
            // With an unturned node the mirror alone gives determinant -1, and b and c change
            // places; a node scaled by -1 along x gives +1, and the order stays.
            if (flip) {
                std::swap(b, c);
            }
            out_.indices.insert(out_.indices.end(), {base + a, base + b, base + c});
        }
        // Has to follow the index loop, because it reads the triangles back from out_.indices in
        // their final winding; with the file's winding in mirrored space the normals would point
        // inwards.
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
        // Cleared first, as the face normals are summed on top. A vertex belongs to one primitive
        // only, so no other part's normals are disturbed.
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            out_.vertices[out_.indices[i]].normal = glm::vec3(0);
        }
        for (std::uint32_t i = part.firstIndex; i + 2 < part.firstIndex + part.indexCount; i += 3) {
            auto& a = out_.vertices[out_.indices[i]];
            auto& b = out_.vertices[out_.indices[i + 1]];
            auto& c = out_.vertices[out_.indices[i + 2]];
            // Not normalised, so its length is twice the triangle's area and large faces weigh
            // more in the average. A triangle of no area adds nothing.
            glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (std::uint32_t i = part.firstIndex; i < part.firstIndex + part.indexCount; ++i) {
            auto& n = out_.vertices[out_.indices[i]].normal;
            float len = glm::length(n);
            // A vertex whose faces cancel out or have no area gets a normal pointing up.
            n = len > 1e-12f ? n / len : glm::vec3(0, 1, 0);
        }
    }

    // Takes the part's colour and picture from the material's base colour. Having no material or
    // no texture is not an error, and the part then keeps its defaults; a number that points past
    // the material or texture list is one.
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
        // A picture is converted once; parts that use it share its number in out_.images.
        auto known = images_.find(source);
        if (known != images_.end()) {
            part.image = known->second;
            return true;
        }
        const tinygltf::Image& img = model_.images[source];
        // The whole picture must be there before the copy starts: 2 x 2 pixels of 16-bit RGBA need
        // 2 * 2 * 4 * 2 = 32 bytes.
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
            // Opaque black to start with, so a picture with three channels ends up with alpha 255.
            std::uint8_t c[4] = {0, 0, 0, 255};
            for (int k = 0; k < img.component; ++k) {
                // For 16-bit RGB, channel 1 of pixel 2 starts at (2 * 3 + 1) * 2 = 14, and its
                // high byte is at 15.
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

    const tinygltf::Model& model_;
    const Layout& layout_;
    const ModelRig& rig_;
    MeshData& out_;
    // From a glTF picture number to its place in out_.images.
    std::unordered_map<int, int> images_;
    bool usesSkins_ = false;
};

}  // namespace

namespace {

// The mesh of a model that has been read: the layout pass, then every mesh node.
bool meshFrom(const std::string& name, const tinygltf::Model& model, MeshData& out,
              std::string& error) {
    // This rig only gives the builder its skins and is dropped at the end; rigFrom builds its own
    // with the same skin numbers and palette.
    ModelRig rig;
    Layout layout(model);
    std::string why;
    if (!layout.build(rig, why)) {
        error = name + ": " + why;
        return false;
    }
    MeshData mesh;
    Builder builder(model, layout, rig, mesh);
    if (!builder.addAll(why)) {
        error = name + ": " + why;
        return false;
    }
    // Also the outcome when the primitives were all points, lines or strips, which addMesh passes
    // over.
    if (mesh.indices.empty()) {
        error = name + ": the model holds no triangles";
        return false;
    }
    if (builder.usesSkins()) {
        mesh.restPalette.reserve(rig.paletteSize);
        for (const ModelRig::Skin& skin : rig.skins) {
            MeshData::Skin s;
            if (skin.drawable) {
                s.firstJoint = skin.firstJoint;
                s.jointCount = static_cast<std::uint32_t>(skin.joints.size());
                for (std::size_t j = 0; j < skin.joints.size(); ++j) {
                    // Joint place times inverse bind, both at rest: the pose shown with no
                    // animation applied. Drawable skins add their matrices in rig order, which
                    // matches the firstJoint numbers from Layout::build.
                    mesh.restPalette.push_back(layout.restWorld(skin.joints[j]) *
                                               skin.inverseBind[j]);
                }
            }
            // Skins that are not drawable get an entry as well, so part.skin can index this list
            // directly.
            mesh.skins.push_back(s);
        }
    } else {
        // No part has a skin, so the entries kept for each vertex would serve nothing.
        mesh.skinWeights.clear();
    }
    mesh.warnings = layout.warnings();
    mesh.computeBounds();
    // Assigned last, so a failed load leaves the caller's mesh as it was.
    out = std::move(mesh);
    return true;
}

// The rig of a model that has been read: the layout pass, then its animations.
bool rigFrom(const std::string& name, const tinygltf::Model& model, ModelRig& out,
             std::string& error) {
    // Takes the same Layout pass as meshFrom but builds no vertices. Layout's warnings go with the
    // mesh; the rig carries those of readAnimations.
    ModelRig rig;
    Layout layout(model);
    std::string why;
    if (!layout.build(rig, why)) {
        error = name + ": " + why;
        return false;
    }
    readAnimations(model, layout, rig);
    out = std::move(rig);
    return true;
}

}  // namespace

// Pictures are wanted here, so the model is read with `pixels` true. The parsed model lives only
// during the call; what the mesh needs has been copied out of it.
bool GltfLoader::load(const std::filesystem::path& file, MeshData& out, std::string& error) {
    tinygltf::Model model;
    if (!readModel(file, true, model, error)) {
        return false;
    }
    return meshFrom(Log::printable(file.string(), 512), model, out, error);
}

// `shownName` is used for messages alone. The format is not deduced from it, so the caller says
// through `binary` whether the bytes are a .glb.
bool GltfLoader::loadMemory(const std::string& shownName, const unsigned char* data,
                            std::size_t size, bool binary, const std::filesystem::path& folder,
                            MeshData& out, std::string& error) {
    const std::string name = Log::printable(shownName, 512);
    tinygltf::Model model;
    if (!readModelMemory(name, data, size, binary, folder, true, model, error)) {
        return false;
    }
    return meshFrom(name, model, out, error);
}

// Pictures are left undecoded, which saves the time and memory they would take.
bool GltfLoader::loadRig(const std::filesystem::path& file, ModelRig& out, std::string& error) {
    tinygltf::Model model;
    if (!readModel(file, false, model, error)) {
        return false;
    }
    return rigFrom(Log::printable(file.string(), 512), model, out, error);
}

// The in-memory twin of loadRig: `folder` is where the model's buffers may be read from, and an
// empty one limits the model to data held in its own bytes.
bool GltfLoader::loadRigMemory(const std::string& shownName, const unsigned char* data,
                               std::size_t size, bool binary, const std::filesystem::path& folder,
                               ModelRig& out, std::string& error) {
    const std::string name = Log::printable(shownName, 512);
    tinygltf::Model model;
    if (!readModelMemory(name, data, size, binary, folder, false, model, error)) {
        return false;
    }
    return rigFrom(name, model, out, error);
}

}  // namespace platform
