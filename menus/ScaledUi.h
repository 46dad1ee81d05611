#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class RectPlacement;
class Text;
}  // namespace platform

namespace game {

/// Grows or shrinks an interface element and everything inside it with the player's interface
/// size, about the point it is anchored to, so a corner button stays in its corner. The sizes
/// in the scene are those of 100 %; they are read when the element wakes.
class ScaledUi : public platform::Component {
public:
    static void describe(platform::TypeInfo<ScaledUi>& t);

    void awake() override;
    void update() override;

    /// Applies `scale` (1 = as laid out) now.
    void apply(float scale);
    float appliedScale() const { return applied_; }

private:
    struct Placed {
        platform::Ref<platform::RectPlacement> placement;
        glm::vec2 size;
        glm::vec2 position;
    };
    struct Lettered {
        platform::Ref<platform::Text> text;
        float fontSize;
    };

    void capture(platform::SceneObject& object);

    std::vector<Placed> placed_;
    std::vector<Lettered> lettered_;
    std::uint64_t revision_ = 0;
    float applied_ = 1;
};

}  // namespace game
