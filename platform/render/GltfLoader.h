#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "platform/render/MeshData.h"

namespace platform {

/// Reads glTF 2.0 models (.glb or .gltf with its buffers and pictures) through tinygltf into one
/// MeshData: every mesh of the default scene, placed by its node transforms, one part per
/// primitive with the base colour and base-colour picture of its material. glTF is right-handed
/// with the front along +Z; the model is mirrored across X so it faces +Z in our world as well.
class GltfLoader {
public:
    /// Returns false with `error` naming the file and what is wrong with it.
    static bool load(const std::filesystem::path& file, MeshData& out, std::string& error);
    /// The same from the bytes of a model (`binary`: a .glb), named `shownName` in messages. The
    /// files it names are read from `folder` only (plain names, no ".."), each at most 256 MB;
    /// an empty `folder` allows none.
    static bool loadMemory(const std::string& shownName, const unsigned char* data,
                           std::size_t size, bool binary, const std::filesystem::path& folder,
                           MeshData& out, std::string& error);
};

}  // namespace platform
