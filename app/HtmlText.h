#pragma once

#include <string>
#include <string_view>

namespace game {

/// Text from the game's data made safe to put into an HTML page: inside elements and inside
/// quoted attribute values alike. Bytes that are not UTF-8 become U+FFFD, control characters
/// other than tab and line breaks become U+FFFD too, and & < > " ' become character references.
std::string escapeHtml(std::string_view text);

/// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(std::string_view text);

}  // namespace game
