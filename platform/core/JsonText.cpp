/*
 * Parses JSON text through a handler that watches depth and repeated keys, and turns a failure
 * into one line giving file, line, column and reason. The two public parse calls differ in one
 * flag and share a helper that runs the parser, then reads the verdict the handler kept. The
 * handler stops the parser by returning false, and since that carries no position, the helper
 * searches the text again for the offending bracket or key. The remaining functions word names and
 * values for messages, or narrow a number to a float, with quoted text passing through
 * Log::printable to stay short and on one line.
 */
#include "platform/core/JsonText.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

#include "platform/core/JsonLocator.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

using nlohmann::json;

// Builds the value as nlohmann's own parser does, but counts the depth and keeps the parser's
// verdict instead of throwing it.
class Sax : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    using Base = nlohmann::detail::json_sax_dom_parser<json>;
    // The base is told not to throw, so a syntax error comes back through parse_error below. The
    // base fills root while parsing, so root must outlive this handler.
    Sax(json& root, bool strict) : Base(root, false), strict_(strict) {}

    // The key set is pushed before the depth test, so a refused object leaves an extra set and an
    // extra level behind. That does no harm because false ends the parse and the handler is used
    // for one parse.
    bool start_object(std::size_t n) {
        if (strict_) {
            keys_.emplace_back();
        }
        return deeper() && Base::start_object(n);
    }
    bool key(std::string& name) {
        if (strict_ && !keys_.back().insert(name).second) {
            duplicate_ = name;
            return false;
        }
        return Base::key(name);
    }
    bool start_array(std::size_t n) { return deeper() && Base::start_array(n); }
    bool end_object() {
        --depth_;
        if (strict_) {
            keys_.pop_back();
        }
        return Base::end_object();
    }
    bool end_array() {
        --depth_;
        return Base::end_array();
    }
    // The position counts bytes read, so it is 1-based. For [1e999] the number ends at byte 6 and
    // is 5 bytes long, giving 6 - 5 + 1 = 2, the byte where it starts.
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& ex) {
        failed_ = true;
        // A number out of range is reported after it was read: point at where it starts.
        position_ = ex.id == 406 && position > lastToken.size() ? position - lastToken.size() + 1
                                                                : position;
        what_ = ex.what();
        id_ = ex.id;
        return false;
    }

    std::optional<std::string> duplicate_;
    bool tooDeep_ = false;
    bool failed_ = false;
    std::size_t position_ = 0;
    std::string what_;
    int id_ = 0;

private:
    bool deeper() {
        // Objects and arrays share one counter: 256 open levels pass and the 257th is refused
        // before the base builds it.
        if (++depth_ > JsonText::kMaxDepth) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    int depth_ = 0;
    bool strict_ = false;
    std::vector<std::set<std::string>> keys_;
};

// Where the text names `key` as a key ("key" followed by a colon), for a message about it.
std::size_t keyOffset(std::string_view text, const std::string& key) {
    // Dumping the key adds the quotes and escapes it would have in a file, so the search compares
    // like with like.
    const std::string quoted = json(key).dump();
    for (std::size_t at = text.find(quoted); at != std::string_view::npos;
         at = text.find(quoted, at + 1)) {
        std::size_t after = at + quoted.size();
        while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) {
            ++after;
        }
        // The colon test passes over string values with the same text. In {"a":"b","b":1} a search
        // for b skips offset 5, where a comma follows, and returns 9.
        if (after < text.size() && text[after] == ':') {
            return at;
        }
    }
    return 0;
}

// Declared early because the public functions call it ahead of its definition in the second
// unnamed namespace further down.
bool parseWith(const std::string& shownFile, std::string_view text, json& out, std::string& error,
               bool strict);

// nlohmann's messages start "[json.exception.parse_error.101] parse error at line 1, column 5:
// "; the position is given in our own words.
std::string detailOf(const std::string& what) {
    std::string detail = what;
    if (std::size_t bracket = detail.find("] ");
        detail.rfind("[json.exception", 0) == 0 && bracket != std::string::npos) {
        detail.erase(0, bracket + 2);
    }
    if (detail.rfind("parse error", 0) == 0) {
        if (std::size_t colon = detail.find(": "); colon != std::string::npos) {
            detail.erase(0, colon + 2);
        }
    }
    // The prefix is 24 characters long, which is where the number begins. "number overflow parsing
    // '1e999'" becomes "the number 1e999 is beyond the range of numbers".
    if (detail.rfind("number overflow parsing ", 0) == 0) {
        std::string number = detail.substr(24);
        if (number.size() >= 2 && number.front() == '\'' && number.back() == '\'') {
            number = number.substr(1, number.size() - 2);
        }
        detail = "the number " + number + " is beyond the range of numbers";
    }
    return Log::printable(detail, 2 * Log::kMaxQuotedBytes);
}

}  // namespace

std::string JsonText::position(std::string_view text, std::size_t offset) {
    const auto [line, column] = JsonLocator::lineColumnAt(text, offset);
    return std::to_string(line) + ":" + std::to_string(column);
}

// Counts opening brackets against closing ones without checking that their kinds match, as depth
// is the sole concern. With maxDepth 2, the text [[{ gives offset 2, the first bracket past the
// limit.
std::size_t JsonText::tooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that \" does not end the string and expose
                // brackets inside it to the count.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                return i;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return std::string_view::npos;
}

std::size_t JsonText::keyAt(std::string_view text, const std::string& key) {
    return keyOffset(text, key);
}

bool JsonText::parse(const std::string& shownFile, std::string_view text, json& out,
                     std::string& error) {
    return parseWith(shownFile, text, out, error, false);
}

bool JsonText::parseStrict(const std::string& shownFile, std::string_view text, json& out,
                           std::string& error) {
    return parseWith(shownFile, text, out, error, true);
}

namespace {

bool parseWith(const std::string& shownFile, std::string_view text, json& out, std::string& error,
               bool strict) {
    using platform::JsonText;
    const std::string file = Log::printable(shownFile, 512);
    // Parsing goes into a local value that is moved to out on success, so a failed parse leaves
    // the caller's value as it was.
    json root;
    Sax sax(root, strict);
    bool ok = false;
    try {
        ok = json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const std::exception& e) {
        // Only running out of memory gets here; the parse itself reports through the handler.
        error = file + ": cannot be read (" + Log::printable(e.what(), 200) + ")";
        return false;
    }
    if (ok && !sax.failed_ && !sax.tooDeep_) {
        out = std::move(root);
        return true;
    }
    // A stop for a duplicate or for depth returns false without a parse_error call. Both must be
    // tested before the general case, which would have no message or position to show for them.
    if (sax.duplicate_) {
        std::size_t first = keyOffset(text, *sax.duplicate_);
        // The repeat may be spelled with other escapes than dump() writes, and then this search
        // can come back empty. The message falls back to the first place.
        std::size_t second = text.find(json(*sax.duplicate_).dump(), first + 1);
        error = file + ":" +
                JsonText::position(text, second == std::string_view::npos ? first : second) +
                ": the key \"" + Log::printable(*sax.duplicate_, Log::kMaxQuotedBytes) +
                "\" is given twice";
        return false;
    }
    if (sax.tooDeep_) {
        std::size_t at = JsonText::tooDeepAt(text);
        error = file + ":" + JsonText::position(text, at == std::string_view::npos ? 0 : at) +
                ": nested deeper than " + std::to_string(JsonText::kMaxDepth) + " levels";
        return false;
    }
    // Turns the parser's 1-based byte count into an offset, keeping 0 at 0 so the subtraction
    // cannot wrap round.
    std::size_t at = sax.position_ > 0 ? sax.position_ - 1 : 0;
    error = file + ":" + JsonText::position(text, at) + ": " +
            (sax.failed_ ? detailOf(sax.what_) : std::string("not readable as JSON"));
    return false;
}

}  // namespace

std::string JsonText::shown(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return quoted(value.get_ref<const std::string&>());
        case json::value_t::array:
            return value.empty() ? "[]" : "a list of " + std::to_string(value.size()) + " items";
        case json::value_t::object:
            return value.empty() ? "{}" : "an object of " + std::to_string(value.size()) + " keys";
        case json::value_t::binary:
        case json::value_t::discarded:
            return "a value";
        // Numbers, booleans and null are left for this case, and their dumps are short enough to
        // quote whole.
        default:
            return value.dump();
    }
}

std::string JsonText::quoted(std::string_view name) {
    return "\"" + Log::printable(name, Log::kMaxQuotedBytes) + "\"";
}

bool JsonText::toFloat(const json& value, float& out) {
    if (!value.is_number()) {
        return false;
    }
    const double d = value.get<double>();
    // The finite test is needed for NaN, which compares false with the limit. 1e39 is a finite
    // double but lies above the largest float, about 3.4e38, so it is refused and out stays
    // untouched.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
        return false;
    }
    out = static_cast<float>(d);
    return true;
}

}  // namespace platform
