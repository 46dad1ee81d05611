/*
 * Turns tag names into positions in one fixed list and back, so a tag is stored as a single byte
 * and compared by number.
 */
#include "platform/core/Tag.h"

#include <array>

namespace platform {
namespace {

// "Untagged" has to stay first: a default Tag holds index 0, and the constructor leaves it there
// when parse finds nothing.
constexpr std::array<std::string_view, 18> kTagNames = {
    "Untagged", "Respawn",  "Finish",   "EditorOnly", "MainCamera", "Player",
    "GameController", "Enemy", "EnemyCar", "Traffic", "Obstacle", "Ground",
    "Bullet",   "Robot",    "Gunner",   "Waypoint",   "Wreck",      "Pickup",
};

}  // namespace

Tag::Tag(std::string_view name) {
    if (auto tag = parse(name)) {
        *this = *tag;
    }
}

std::optional<Tag> Tag::parse(std::string_view name) {
    for (std::size_t i = 0; i < kTagNames.size(); ++i) {
        if (kTagNames[i] == name) {
            Tag tag;
            tag.index_ = static_cast<std::uint8_t>(i);
            return tag;
        }
    }
    return std::nullopt;
}

std::span<const std::string_view> Tag::names() { return kTagNames; }

std::string_view Tag::name() const { return kTagNames[index_]; }

}  // namespace platform
