#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/render/MeshData.h"
#include "platform/render/ModelRig.h"

namespace platform {

/// Reads glTF 2.0 models (.glb or .gltf with its buffers and pictures) through tinygltf. glTF is
/// right-handed with the front along +Z; the model is mirrored across X so it faces +Z in our
/// world as well, and so are its nodes, bind matrices and animation keys.
///
/// Skins follow the glTF rules as exporters such as Blender write them: the joints are nodes of
/// the scene, a skinned mesh is bent by its joints alone (its own node's placement does not
/// apply), and vertices name up to four joints with weights. In a model that is skinned or
/// animated, a mesh without a skin follows its own node (a prop parented to a bone).
class GltfLoader {
public:
    /// Every mesh of the default scene in one MeshData, one part per primitive with the base
    /// colour and base-colour picture of its material. Meshes without skins in a still model are
    /// placed by their node transforms; skinned and animated ones keep their joint weights.
    /// Returns false with `error` naming the file and what is wrong with it.
    static bool load(const std::filesystem::path& file, MeshData& out, std::string& error);
    /// The same from the bytes of a model (`binary`: a .glb), named `shownName` in messages. The
    /// files it names are read from `folder` only (plain names, no ".."), each at most 256 MB;
    /// an empty `folder` allows none.
    static bool loadMemory(const std::string& shownName, const unsigned char* data,
                           std::size_t size, bool binary, const std::filesystem::path& folder,
                           MeshData& out, std::string& error);
    /// The node tree, skins and animations alone (no pixels are decoded). Same errors and limits
    /// as load.
    static bool loadRig(const std::filesystem::path& file, ModelRig& out, std::string& error);
    /// The same from the bytes of a model, with loadMemory's rules for the files it names.
    static bool loadRigMemory(const std::string& shownName, const unsigned char* data,
                              std::size_t size, bool binary, const std::filesystem::path& folder,
                              ModelRig& out, std::string& error);
};

}  // namespace platform
