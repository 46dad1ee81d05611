// The scene list (content/registry.json) and look-ups of scenes by name and build index in it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::sharedEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    platform::SceneManager& scenes = engine.scenes();
    if (scenes.loadRegistryText("registry.json", text, fuzz::contentDir(), error)) {
        // Each listed scene resolves by its name and its index; none is loaded.
        for (int i = 0; i < scenes.sceneCount() && i < 64; ++i) {
            const platform::SceneInfo* info = scenes.sceneAt(i);
            if (info == nullptr || scenes.buildIndexOf(info->name) < 0) {
                __builtin_trap();
            }
        }
    } else if (error.empty()) {
        __builtin_trap();
    }
    fuzz::forgetLog();
    return 0;
}
