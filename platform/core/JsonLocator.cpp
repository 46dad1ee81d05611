/*
 * Turns a JSON Pointer into the line and column where that value, or its key, stands in the source
 * text, ready to prefix a message. The pointer is split into unescaped tokens, then the text is
 * scanned again from its start, one token per nesting level, passing over siblings without
 * building a tree. The scanning helpers share one cursor, taken by reference and moved past
 * whatever they read. They expect well-formed JSON and report no syntax errors themselves.
 */
#include "platform/core/JsonLocator.h"

#include <cctype>
#include <cstdlib>

namespace platform {

std::pair<int, int> JsonLocator::lineColumn(const std::string& pointer, Member member) const {
    std::vector<std::string> tokens = split(pointer);
    std::size_t i = 0;
    std::size_t at = 0;
    // A path that isn't in the text falls back to offset 0, so the caller still gets a position,
    // 1:1.
    if (!find(tokens, 0, member, i, at)) {
        at = 0;
    }
    return lineColumnAt(t_, at);
}

std::string JsonLocator::where(const std::string& file, const std::string& pointer,
                               Member member) const {
    auto [line, column] = lineColumn(pointer, member);
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": ";
}

std::pair<int, int> JsonLocator::lineColumnAt(std::string_view text, std::size_t offset) {
    int line = 1, column = 1;
    for (std::size_t k = 0; k < offset && k < text.size(); ++k) {
        if (text[k] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

// The inverse of the unescaping in split: "a/b~c" becomes "a~1b~0c". Without it, a slash inside a
// key would be taken for a separator.
std::string JsonLocator::escapeToken(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~') {
            out += "~0";
        } else if (c == '/') {
            out += "~1";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// "/a~1b/0" gives "a/b" and "0". An empty pointer gives no tokens and so means the whole document,
// while "/" gives one empty token, the key "". The first character is taken to be the leading
// slash and is dropped unread.
std::vector<std::string> JsonLocator::split(const std::string& pointer) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < pointer.size()) {
        std::size_t j = pointer.find('/', i + 1);
        std::string tok =
            pointer.substr(i + 1, j == std::string::npos ? std::string::npos : j - i - 1);
        std::string unescaped;
        for (std::size_t k = 0; k < tok.size(); ++k) {
            if (tok[k] == '~' && k + 1 < tok.size()) {
                unescaped.push_back(tok[k + 1] == '1' ? '/' : '~');
                ++k;
            } else {
                unescaped.push_back(tok[k]);
            }
        }
        out.push_back(unescaped);
        if (j == std::string::npos) {
            break;
        }
        i = j;
    }
    return out;
}

void JsonLocator::ws(std::size_t& i) const {
    // The cast matters because isspace is undefined for negative values, which UTF-8 bytes become
    // where char is signed.
    while (i < t_.size() && std::isspace(static_cast<unsigned char>(t_[i]))) {
        ++i;
    }
}

namespace {

// The first byte holds the length mark and the top bits, and each following byte holds six more:
// 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& s, unsigned long c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace

// Decoded as the parser decodes it, so that a key written with escapes (a line break, a
// character by its code) is found under the name the parse gave it.
std::string JsonLocator::readString(std::size_t& i) const {
    std::string s;
    ++i;  // opening quote
    auto hex4 = [this](std::size_t at, unsigned long& out) {
        // Fails if fewer than four characters remain, or if strtoul stops before the fourth.
        if (at + 4 > t_.size()) {
            return false;
        }
        char digits[5] = {t_[at], t_[at + 1], t_[at + 2], t_[at + 3], 0};
        char* end = nullptr;
        out = std::strtoul(digits, &end, 16);
        return end == digits + 4;
    };
    while (i < t_.size() && t_[i] != '"') {
        if (t_[i] != '\\' || i + 1 >= t_.size()) {
            s.push_back(t_[i++]);
            continue;
        }
        const char e = t_[i + 1];
        i += 2;
        unsigned long c = 0;
        if (e == 'u' && hex4(i, c)) {
            i += 4;
            unsigned long low = 0;
            // Characters above 0xFFFF are written as two escapes, each carrying ten bits: D83D and
            // DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If no low half follows, nothing
            // more is consumed and the next pass reads that text normally.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < t_.size() && t_[i] == '\\' &&
                t_[i + 1] == 'u' && hex4(i + 2, low) && low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 6;
            }
            appendUtf8(s, c);
            continue;
        }
        switch (e) {
            case 'n':
                s.push_back('\n');
                break;
            case 't':
                s.push_back('\t');
                break;
            case 'r':
                s.push_back('\r');
                break;
            case 'b':
                s.push_back('\b');
                break;
            case 'f':
                s.push_back('\f');
                break;
            default:
                s.push_back(e);  // a quote, a backslash or a slash
                break;
        }
    }
    ++i;  // closing quote
    return s;
}

void JsonLocator::skip(std::size_t& i) const {
    ws(i);
    if (i >= t_.size()) {
        return;
    }
    char c = t_[i];
    if (c == '"') {
        // Only the cursor's movement is wanted here; the decoded text is dropped.
        readString(i);
    } else if (c == '{' || c == '[') {
        // One depth counter serves both bracket kinds. Strings are read whole, so the brace inside
        // {"a":"}"} doesn't end the object early.
        int depth = 0;
        while (i < t_.size()) {
            char d = t_[i];
            if (d == '"') {
                readString(i);
                continue;
            }
            if (d == '{' || d == '[') {
                ++depth;
            } else if (d == '}' || d == ']') {
                if (--depth == 0) {
                    ++i;
                    return;
                }
            }
            ++i;
        }
    } else {
        while (i < t_.size() && t_[i] != ',' && t_[i] != '}' && t_[i] != ']' &&
               !std::isspace(static_cast<unsigned char>(t_[i]))) {
            ++i;
        }
    }
}

// Each call resolves one token and recurses into the matching child. For "/b/1" in
// {"a":0,"b":[5,7]} it skips the 0, enters b, skips the 5 and sets the offset to 14, where the 7
// stands. On failure the output offset is left untouched.
bool JsonLocator::find(const std::vector<std::string>& tokens, std::size_t depth, Member member,
                       std::size_t& i, std::size_t& at) const {
    ws(i);
    if (depth == tokens.size()) {
        at = i;
        return true;
    }
    if (i >= t_.size()) {
        return false;
    }
    if (t_[i] == '{') {
        ++i;
        while (true) {
            ws(i);
            if (i >= t_.size() || t_[i] == '}') {
                return false;
            }
            std::size_t keyAt = i;
            std::string key = readString(i);
            ws(i);
            ++i;  // ':'
            if (key == tokens[depth]) {
                // Only the last token can ask for its key; on the levels above, the search has to
                // go on into the value. The position is that of the key's opening quote.
                if (depth + 1 == tokens.size() && member == Member::Key) {
                    at = keyAt;
                    return true;
                }
                // The first matching key decides: if the rest of the path fails below it, later
                // members aren't tried.
                return find(tokens, depth + 1, member, i, at);
            }
            skip(i);
            ws(i);
            if (i < t_.size() && t_[i] == ',') {
                ++i;
            }
        }
    }
    // Elements have no key, so here either kind of member yields the start of the element itself.
    if (t_[i] == '[') {
        ++i;
        std::size_t want = std::strtoul(tokens[depth].c_str(), nullptr, 10);
        for (std::size_t k = 0;; ++k) {
            ws(i);
            if (i >= t_.size() || t_[i] == ']') {
                return false;
            }
            if (k == want) {
                return find(tokens, depth + 1, member, i, at);
            }
            skip(i);
            ws(i);
            if (i < t_.size() && t_[i] == ',') {
                ++i;
            }
        }
    }
    // A string, number or literal has no children, so a path with tokens left over ends here.
    return false;
}

}  // namespace platform
