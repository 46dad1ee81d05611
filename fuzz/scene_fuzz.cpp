// The scene file loader: parse, build, templates (from content/templates) and references.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/SceneBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::sharedEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::SceneBuilder builder(engine.templates());
    std::vector<std::unique_ptr<platform::SceneObject>> roots;
    std::string error;
    if (!builder.buildScene("fuzz.json", text, roots, error) && error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    fuzz::forgetLog();
    return 0;
}
