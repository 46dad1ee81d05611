#pragma once

#include <string>
#include <utility>

namespace game {

/// A heading that a scene editor shows above a field. It has no effect at run time.
struct SeparatorAttribute {
    SeparatorAttribute() = default;
    explicit SeparatorAttribute(std::string title) : title(std::move(title)) {}

    std::string title;
};

}  // namespace game
