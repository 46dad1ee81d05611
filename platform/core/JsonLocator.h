#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

/// Finds where a value named by a JSON pointer ("/objects/3/components/0/mesh") starts in the
/// text it was parsed from, so messages about a data file can name a line and a column. The text
/// must already have parsed; the scan trusts its shape. For an object member it points at the key,
/// since "field": value reads best from the key, unless asked for the value itself.
class JsonLocator {
public:
    /// Where a pointer to an object member leads: to its key or to its value.
    enum class Member { Key, Value };

    explicit JsonLocator(const std::string& text) : t_(text) {}

    /// Line and column (both from 1) of the value at `pointer`; 1:1 when it cannot be found.
    std::pair<int, int> lineColumn(const std::string& pointer, Member member = Member::Key) const;
    /// "file:line:col: " for the value at `pointer`.
    std::string where(const std::string& file, const std::string& pointer,
                      Member member = Member::Key) const;

    /// Line and column of a byte offset in `text` (a parse error's position).
    static std::pair<int, int> lineColumnAt(std::string_view text, std::size_t offset);
    /// A key as one JSON pointer token ("a/b" becomes "a~1b").
    static std::string escapeToken(const std::string& key);

private:
    static std::vector<std::string> split(const std::string& pointer);
    void ws(std::size_t& i) const;
    std::string readString(std::size_t& i) const;
    void skip(std::size_t& i) const;
    bool find(const std::vector<std::string>& tokens, std::size_t depth, Member member,
              std::size_t& i, std::size_t& at) const;

    const std::string& t_;
};

}  // namespace platform
