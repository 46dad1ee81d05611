#include "services/CustomEvent.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "platform/core/Log.h"
#include "services/Logger.h"

namespace game {
namespace {

// The analytics service counts a name in UTF-16 units, so a character outside the basic plane
// counts twice.
constexpr std::int32_t kMaxNameUnits = 40;

// Code points of `text`; a broken UTF-8 sequence becomes a negative value, one per sequence.
std::vector<UChar32> codePoints(std::string_view text) {
    std::vector<UChar32> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        out.push_back(c);
    }
    return out;
}

// Letters (Lu, Ll, Lt, Lm, Lo) and decimal digits (Nd) of any script, by general category.
// Not the Alphabetic property (u_isUAlphabetic): it also holds letter numbers such as Roman
// numerals and many combining vowel signs, which are not letters.
bool isLetterOrDigit(UChar32 c) {
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_ND_MASK)) != 0;
}

}  // namespace

CustomEvent::CustomEvent(const std::string& customEventName) {
    if (!IsValidatedString(customEventName)) {
        throw EventConstraintError();
    }
    OfficialAnalyticsEventName = customEventName;
    if (!Logger::logEvent("CustomEvent", OfficialAnalyticsEventName)) {
        throw EventConstraintError();
    }
}

bool CustomEvent::IsValidatedString(std::string_view name) {
    const std::vector<UChar32> characters = codePoints(name);
    std::int32_t units = 0;
    for (UChar32 c : characters) {
        // A broken sequence stands for one replacement character.
        units += c < 0 ? 1 : U16_LENGTH(c);
    }
    if (units > kMaxNameUnits) {
        platform::Log::error("string is too large, Firebase doesnt handle event names this long");
        return false;
    }
    for (UChar32 c : characters) {
        // The service walks UTF-16 units: a character outside the basic plane reaches it as
        // two surrogate halves, neither of which is a letter or a digit.
        if (c == '_' || (c >= 0 && U16_LENGTH(c) == 1 && isLetterOrDigit(c))) {
            continue;
        }
        platform::Log::error(
            "string has special character, Firebase event names only support alphanumeric , No "
            "special characters or Spaces allowed in event names except Underscore.");
        return false;
    }
    return true;
}

}  // namespace game
