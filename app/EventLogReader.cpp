/*
 * Reads the event log from the data folder and splits it into events, keeping the line number of
 * each. read loads a limited part of the file and walks it line by line; parseLine takes one line
 * apart or turns it down. Damage does not stop the reading: it is tallied by kind and told in one
 * problem line per kind, so the caller gets the good lines and the reasons together.
 */
#include "app/EventLogReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "app/HtmlText.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// "in lines 3, 8 and 12" for the first few of them; a long run of damage needs no full list.
std::string whichLines(const std::vector<int>& numbers, std::size_t total) {
    std::string out = total == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            out += i + 1 == numbers.size() && total == numbers.size() ? " and " : ", ";
        }
        out += std::to_string(numbers[i]);
    }
    if (total > numbers.size()) {
        out += " and " + std::to_string(total - numbers.size()) + " more";
    }
    return out;
}

// Counts lines of one kind of damage and remembers the first few.
struct Tally {
    // Limits the list and not the count, so a badly damaged log still gives a short message with
    // the right total.
    static constexpr std::size_t kShown = 5;
    std::vector<int> first;
    std::size_t total = 0;
    void add(int line) {
        if (first.size() < kShown) {
            first.push_back(line);
        }
        ++total;
    }
};

// A carriage return counts as blank, so the empty lines of a file with Windows line ends are
// skipped too.
bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r") == std::string_view::npos;
}

}  // namespace

// "[12:00]Menu - Start" gives the time "12:00", the class "Menu" and the name "Start". The time is
// kept as text and not checked here.
std::optional<EventLogReader::Line> EventLogReader::parseLine(std::string_view text, int number) {
    if (!text.empty() && text.back() == '\r') {
        text.remove_suffix(1);  // a log that went through a Windows editor
    }
    if (text.empty() || text.front() != '[' || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // Event names hold no blanks, so the first " - " after the time ends the class name.
    const std::size_t dash = text.find(" - ", close + 1);
    // A dash right after the bracket would leave an empty class name.
    if (dash == std::string_view::npos || dash == close + 1) {
        return std::nullopt;
    }
    Line line;
    line.number = number;
    line.time = std::string(text.substr(1, close - 1));
    line.className = std::string(text.substr(close + 1, dash - close - 1));
    line.name = std::string(text.substr(dash + 3));
    // Turns down "[12:00] Menu - Start", where the blank after the bracket would become part of
    // the class name.
    if (line.className.find_first_of(" []") != std::string::npos) {
        return std::nullopt;
    }
    return line;
}

EventLogReader::Contents EventLogReader::read(const fs::path& folder) {
    Contents c;
    c.file = folder / std::string(kFileName);
    const std::string shown = c.file.string();
    std::error_code ec;
    const fs::file_status status = fs::status(c.file, ec);
    // A missing log is not a problem: found stays false and no problem line is added.
    if (!fs::exists(status)) {
        return c;
    }
    c.found = true;
    if (!fs::is_regular_file(status)) {
        c.problems.push_back(shown + " is not a file, so no event-log lines can be read from it");
        return c;
    }
    std::ifstream in(c.file, std::ios::binary);
    if (!in) {
        c.problems.push_back("cannot read " + shown + ": " + std::strerror(errno));
        return c;
    }
    const std::uintmax_t size = fs::file_size(c.file, ec);
    std::string text;
    // The size is capped before the memory is taken, so a huge file costs at most kMaxBytes.
    text.resize(static_cast<std::size_t>(ec ? 0 : std::min(size, kMaxBytes)));
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Fewer bytes may arrive than the size promised, and the unread rest must not be taken for
    // text.
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        c.problems.push_back("cannot read " + shown + ": " + std::strerror(errno));
        return c;
    }
    if (!ec && size > kMaxBytes) {
        c.problems.push_back(shown + " is larger than " + std::to_string(kMaxBytes >> 20) +
                             " MB; only its beginning is read");
        // The cut most likely fell inside a line.
        const std::size_t lastBreak = text.rfind('\n');
        // Keeps the text up to and including the last line break; without a break there is no
        // whole line to keep.
        text.resize(lastBreak == std::string::npos ? 0 : lastBreak + 1);
    }

    Tally notEvents;
    Tally notText;
    std::size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a line break ends with the text; start then lies past the end and
        // the loop stops.
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string_view raw = std::string_view(text).substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so the numbers match those an editor shows.
        ++number;
        if (blank(raw)) {
            continue;
        }
        std::optional<Line> line = parseLine(raw, number);
        if (!line) {
            notEvents.add(number);
            continue;
        }
        // Such a line still counts as an event and is kept; it is only reported.
        if (!isValidUtf8(raw)) {
            notText.add(number);
        }
        c.lines.push_back(std::move(*line));
    }
    if (notEvents.total > 0) {
        c.problems.push_back(shown + ": " + whichLines(notEvents.first, notEvents.total) +
                             (notEvents.total == 1 ? " is not an event line; it is left out"
                                                   : " are not event lines; they are left out"));
    }
    if (notText.total > 0) {
        c.problems.push_back(shown + ": " + whichLines(notText.first, notText.total) +
                             (notText.total == 1 ? " holds" : " hold") +
                             " bytes that are not UTF-8 text; they show as \xEF\xBF\xBD");
    }
    return c;
}

}  // namespace game
