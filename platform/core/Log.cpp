/*
 * Keeps one process-wide log behind a single mutex and sends each debug line to stderr, an
 * optional file and a bounded memory capture. A line is first escaped and cut by printable(), then
 * delivered to the three places under one lock, so they agree on the order. Console text takes a
 * separate path to standard output and its own capture. Readers get copies of the capture, and a
 * running total that outlives dropped and cleared lines lets them ask for what came after a
 * remembered point.
 */
#include "platform/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    std::deque<std::string> consoleLines;
    // Grows with each debug line and is not lowered when lines are dropped or cleared. The capture
    // functions rely on total being at least lines.size().
    std::size_t total = 0;
    bool echo = true;
    std::ofstream file;
    std::string fileName;
    // Set after a write fails and reset by openFile(), so file output stays off until a file is
    // opened again.
    bool fileFailed = false;
};

LogState& state() {
    // Built on first use, so code that logs while other static objects are being set up still
    // finds a working log.
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

// The length of the UTF-8 sequence starting at `at`, or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(at);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c < 0x80) {
        return 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // The first byte narrows the second: after E0 it must be at least A0, or the code point
        // would have fitted in two bytes, and after ED at most 9F, which shuts out surrogates. F0
        // and F4 below are bounded in the same way.
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length test comes first so that a sequence cut off by the end of the text is refused
    // without reading past it. C3 A9 gives 2, while C3 as the last byte gives 0.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

// Works piece by piece, where a piece is a whole UTF-8 sequence or a whole escape, so the cut does
// not fall inside one. The limit covers the pieces but not the closing note, and the note counts
// source bytes: "abcdef" with a limit of 4 gives "abcd... (2 more bytes)".
std::string Log::printable(std::string_view text, std::size_t maxBytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 16);
    std::size_t at = 0;
    while (at < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[at]);
        std::size_t length = utf8Length(text, at);
        std::string piece;
        if (length == 0 || c < 0x20 || c == 0x7F) {
            switch (c) {
                case '\n':
                    piece = "\\n";
                    break;
                case '\r':
                    piece = "\\r";
                    break;
                case '\t':
                    piece = "\\t";
                    break;
                default:
                    piece = std::string("\\x") + hex[c >> 4] + hex[c & 15];
            }
            // Moves on by one byte after an escape, so valid text right behind a bad byte is still
            // recognised.
            length = 1;
        } else {
            piece.assign(text.substr(at, length));
        }
        if (out.size() + piece.size() > maxBytes) {
            out += "... (" + std::to_string(text.size() - at) + " more bytes)";
            return out;
        }
        out += piece;
        at += length;
    }
    return out;
}

void Log::write(LogLevel level, std::string_view raw) {
    // Escaping needs no shared state, so it is done before taking the lock and other threads wait
    // less.
    const std::string text = printable(raw);
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        std::fprintf(stderr, "%s: %s\n", prefix(level), text.c_str());
    }
    if (s.file.is_open() && !s.fileFailed) {
        s.file << prefix(level) << ": " << text << '\n';
        // Flushing here gets the line out of the stream's buffer at once, and brings a write error
        // to light in the test that follows.
        s.file.flush();
        if (!s.file) {
            // A full disk or a file size limit: say so once on stderr (the file cannot take
            // it) and stop trying, so every later line is not another failed write.
            s.fileFailed = true;
            std::fprintf(stderr,
                         "error: LOG: cannot write the log file %s any more (%s); "
                         "logging to stderr only\n",
                         s.fileName.c_str(), std::strerror(errno));
        }
    }
    s.lines.push_back({level, text});
    // One line was added under this lock, so dropping one is enough to return to the limit.
    if (s.lines.size() > kMaxCaptured) {
        s.lines.pop_front();
    }
    ++s.total;
}

// The text goes out as given, without the escaping that write() applies, and does not count
// towards the debug log's total.
void Log::console(std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::cout << text << std::endl;
    s.consoleLines.emplace_back(text);
    if (s.consoleLines.size() > kMaxCaptured) {
        s.consoleLines.pop_front();
    }
}

bool Log::openFile(const std::filesystem::path& file) {
    LogState& s = state();
    std::string why;
    {
        std::lock_guard lock(s.mutex);
        if (s.file.is_open()) {
            s.file.close();
        }
        // Every run appends; past a couple of megabytes the old lines move to "<name>.1" (one
        // generation is kept) so the file does not grow without end.
        std::error_code ec;
        // On failure, as when the file does not exist yet, file_size returns the largest possible
        // value, so the size test alone would pass. The check of ec after it prevents a pointless
        // rename. Size is looked at when opening, so a single run can still grow the file past the
        // limit.
        if (std::filesystem::file_size(file, ec) > kMaxFileBytes && !ec) {
            std::filesystem::rename(file, file.string() + ".1", ec);
        }
        // A write failure leaves error bits on the stream; they are cleared so the new file does
        // not start out as failed.
        s.file.clear();
        s.fileFailed = false;
        s.fileName = printable(file.string());
        // A folder or a device in the log file's place is not a log file.
        if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec)) {
            s.file.close();
            why = "something that is not a file is in its place";
        } else {
            s.file.open(file, std::ios::app);
            why = std::strerror(errno);
        }
        if (s.file.is_open()) {
            return true;
        }
    }
    // Must stay outside the block above. error() ends in write(), which takes the same mutex, and
    // that mutex cannot be locked twice by one thread.
    error("LOG: cannot open the log file " + file.string() + " (" + why +
          "); logging to stderr only");
    return false;
}

void Log::closeFile() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::setEcho(bool echo) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echo = echo;
}

std::vector<LogLine> Log::captured() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.lines.begin(), s.lines.end()};
}

std::vector<std::string> Log::consoleCaptured() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.consoleLines.begin(), s.consoleLines.end()};
}

std::size_t Log::capturedTotal() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.total;
}

std::vector<LogLine> Log::capturedSince(std::size_t total) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::size_t first = s.total - s.lines.size();  // total count of the oldest kept line
    // With a total of 20005 and 20000 lines kept, first is 5. Asking since 7 skips 2 lines, while
    // asking since 3 skips none, because the lines before 5 are gone.
    std::size_t skip = total > first ? total - first : 0;
    if (skip >= s.lines.size()) {
        return {};
    }
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(skip), s.lines.end()};
}

bool Log::contains(std::string_view needle, std::size_t sinceTotal) {
    // Searches a copy, so the lock is not held during the search. The needle is matched against
    // the escaped and cut text, within one line at a time.
    for (const LogLine& line : capturedSince(sinceTotal)) {
        if (line.text.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void Log::clearCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    // The total is left alone, so a count remembered before the clear still works with
    // capturedSince().
    s.lines.clear();
    s.consoleLines.clear();
}

}  // namespace platform
