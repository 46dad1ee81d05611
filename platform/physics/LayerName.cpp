/*
 * Reads, writes and checks layer names for the type registry. JSON and text input both pass
 * through known(), which asks the active PhysicsLayers, and the target is assigned only after that
 * check, so a refused value leaves the old name in place.
 */
#include "platform/physics/LayerName.h"

#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/PhysicsLayers.h"

namespace platform {
namespace {

// Accepts any name while no layers are active or they are permissive; otherwise a negative index
// means the name is unknown.
bool known(std::string_view name, std::string& error) {
    auto layers = PhysicsLayers::active();
    if (!layers || layers->permissive() || layers->index(name) >= 0) {
        return true;
    }
    error = "expects a physics layer (" + layers->nameList() + "), got " + JsonText::quoted(name);
    return false;
}

class LayerNameCodec final : public ValueCodec {
public:
    std::string describe() const override { return "a physics layer name"; }
    bool fromJson(void* v, const nlohmann::json& j, ValueContext&,
                  std::string& error) const override {
        if (!j.is_string()) {
            error = "expects a physics layer name, got " +
                    std::string(j.is_number() ? "a number" : j.type_name());
            return false;
        }
        std::string name = j.get<std::string>();
        if (!known(name, error)) {
            return false;
        }
        *static_cast<LayerName*>(v) = LayerName(std::move(name));
        return true;
    }
    std::string toText(const void* v) const override {
        return static_cast<const LayerName*>(v)->str();
    }
    bool fromText(void* v, std::string_view text, ValueContext&,
                  std::string& error) const override {
        if (!known(text, error)) {
            return false;
        }
        *static_cast<LayerName*>(v) = LayerName(std::string(text));
        return true;
    }
    // Copies without a check, and needs no remapping because a name refers to no object.
    void copy(void* d, const void* s, const Remap*) const override {
        *static_cast<LayerName*>(d) = *static_cast<const LayerName*>(s);
    }
};

}  // namespace

// One codec, made on first use, serves every caller.
const ValueCodec& LayerName::codec() {
    static LayerNameCodec c;
    return c;
}

}  // namespace platform
