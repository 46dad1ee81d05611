// The physics layers file (content/physics/layers.json): a refusal is one short line that leaves
// the table it was given alone, and an accepted table is consistent (collisions go both ways,
// every mask names only layers of the table, "Default" is there).
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/physics/PhysicsLayers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::PhysicsLayers layers;
    std::string error;
    if (!platform::PhysicsLayers::parse("physics/layers.json", text, layers, error)) {
        fuzz::expectOneLine(error);
        if (layers.count() != 1 || layers.name(0) != "Default") {
            __builtin_trap();
        }
        return 0;
    }
    const int n = layers.count();
    if (n < 1 || n > platform::PhysicsLayers::kMaxLayers || layers.index("Default") < 0) {
        __builtin_trap();
    }
    const platform::LayerMask all = layers.all();
    if ((layers.queryDefault() & ~all) != 0) {
        __builtin_trap();
    }
    for (int a = 0; a < n; ++a) {
        if (layers.index(layers.name(a)) != a || (layers.collidesWith(a) & ~all) != 0) {
            __builtin_trap();
        }
        for (int b = 0; b < n; ++b) {
            if (layers.collide(a, b) != layers.collide(b, a)) {
                __builtin_trap();
            }
        }
    }
    (void)layers.nameList();
    return 0;
}
