#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace platform {

class ValueCodec;

/// The name of a physics layer, as a collider's `layer` field holds it. It reads and compares
/// like a string; scene files and play scripts are checked against the layers of
/// content/physics/layers.json, so a misspelt layer is refused with the file, line and column.
class LayerName {
public:
    LayerName() = default;
    LayerName(std::string name) : name_(std::move(name)) {}
    LayerName(const char* name) : name_(name) {}

    const std::string& str() const { return name_; }
    operator const std::string&() const { return name_; }
    const char* c_str() const { return name_.c_str(); }
    bool empty() const { return name_.empty(); }

    friend bool operator==(const LayerName& a, const LayerName& b) { return a.name_ == b.name_; }
    friend bool operator==(const LayerName& a, std::string_view b) { return a.name_ == b; }
    friend bool operator==(const LayerName& a, const char* b) { return a.name_ == b; }

    static const ValueCodec& codec();

private:
    std::string name_ = "Default";
};

}  // namespace platform
