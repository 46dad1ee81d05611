#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace platform {

/// How every JSON data file of the game is read (scenes, templates, materials, the scene list,
/// the progress file): a parse that never throws, refuses values nested deeper than kMaxDepth
/// (so that nothing building or printing them can run out of stack) and numbers beyond a
/// double's range, and words each fault as one line "FILE:LINE:COLUMN: what is wrong".
class JsonText {
public:
    /// Objects and lists inside each other; far more than any data file needs, and little enough
    /// that walking a value recursively stays a few hundred kilobytes of stack.
    static constexpr int kMaxDepth = 256;

    /// Parses `text` into `out`. On failure returns false and sets `error` to
    /// "<shownFile>:<line>:<column>: <what>", with whatever it quotes from the text cut short and
    /// escaped.
    static bool parse(const std::string& shownFile, std::string_view text, nlohmann::json& out,
                      std::string& error);
    /// The same, refusing an object that names one key twice (which a plain parse would read
    /// as its last value without a word): for files whose every key matters.
    static bool parseStrict(const std::string& shownFile, std::string_view text,
                            nlohmann::json& out, std::string& error);

    /// The byte offset at which `text` first nests deeper than `maxDepth` (brackets inside
    /// strings do not count), or npos when it never does. For text handed to another parser.
    static std::size_t tooDeepAt(std::string_view text, int maxDepth = kMaxDepth);

    /// The byte offset at which `text` first writes `key` as an object key; 0 when it never
    /// does. For messages about a key's value.
    static std::size_t keyAt(std::string_view text, const std::string& key);

    /// "LINE:COLUMN" of byte `offset` in `text`, both counted from 1.
    static std::string position(std::string_view text, std::size_t offset);

    /// A value as a message quotes it: numbers, bools and null as written; strings in quotes,
    /// escaped and cut short; lists and objects by their size, never dumped whole.
    static std::string shown(const nlohmann::json& value);
    /// A name from a file (a key, a clip, a layer) as a message quotes it: in quotes, escaped
    /// and cut short, so that one message stays one short line whatever the file holds.
    static std::string quoted(std::string_view name);

    /// A number that fits a float, as one; false for anything else (other kinds, and numbers
    /// whose float would be infinite).
    static bool toFloat(const nlohmann::json& value, float& out);
};

}  // namespace platform
