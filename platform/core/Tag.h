#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace platform {

/// Object tags come from one fixed list, so a misspelt tag in a scene file is an error instead of
/// a silent mismatch at run time.
class Tag {
public:
    Tag() = default;
    /// The tag with that name; "Untagged" when the name is not on the list (see `parse`).
    explicit Tag(std::string_view name);
    static std::optional<Tag> parse(std::string_view name);
    static std::span<const std::string_view> names();

    std::string_view name() const;
    bool operator==(const Tag&) const = default;
    bool operator==(std::string_view name) const { return this->name() == name; }

private:
    std::uint8_t index_ = 0;
};

}  // namespace platform
