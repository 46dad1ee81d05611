// The template file loader: one object whose references resolve inside it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/core/SceneBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    platform::Engine& engine = fuzz::sharedEngine();
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::SceneBuilder builder(engine.templates());
    std::unique_ptr<platform::SceneObject> root;
    std::string error;
    // A refusal has to come with a reason. Damaged text may make the build return false, and that
    // is a normal outcome, but false with an empty error text stops the run.
    if (!builder.buildTemplate("templates/Fuzz.json", text, root, error) && error.empty()) {
        __builtin_trap();
    }
    fuzz::forgetLog();
    return 0;
}
