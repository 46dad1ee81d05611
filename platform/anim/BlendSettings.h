#pragma once

#include <string_view>
#include <vector>

#include "platform/anim/AnimationBlend.h"

namespace platform {

class ValueCodec;

/// The `blends` field of ParameterAnimation: blends by name, written
/// {"move": {"parameters": [...], "clips": [...]}, ...} (see AnimationBlend).
class BlendSettings {
public:
    /// Sorted by name.
    std::vector<AnimationBlend> blends;

    const AnimationBlend* find(std::string_view name) const;
    /// Adds `blend`, or replaces the one of the same name.
    void set(AnimationBlend blend);

    static const ValueCodec& codec();
};

}  // namespace platform
