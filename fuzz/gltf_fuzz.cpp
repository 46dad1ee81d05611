// The glTF loader, .gltf text and .glb binary alike (the first byte picks which); the files a
// model names resolve in an empty folder, so only embedded data URIs load.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/render/GltfLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    static const std::filesystem::path empty = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() / "mp-gltf-fuzz-empty";
        std::filesystem::create_directories(p);
        return p;
    }();
    const bool binary = size >= 4 && data[0] == 'g' && data[1] == 'l' && data[2] == 'T';
    platform::MeshData mesh;
    std::string error;
    if (!platform::GltfLoader::loadMemory("fuzz.gltf", data, size, binary, empty, mesh, error) &&
        error.empty()) {
        __builtin_trap();
    }
    return 0;
}
