#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

/// One line of the debug log as the harness and play scripts see it.
struct LogLine {
    LogLevel level;
    std::string text;
};

/// The process-wide debug log. Lines go to stderr, to a log file in the data folder once one is
/// opened, and to an in-memory capture that tests and play scripts read back. Safe to call from
/// any thread: scene preparation logs from a worker.
class Log {
public:
    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    /// A line for the player's console (standard output), kept apart from the debug log.
    static void console(std::string_view text);

    /// Appends every later line to `file`. Returns false (and logs why) when it cannot be opened.
    static bool openFile(const std::filesystem::path& file);
    static void closeFile();

    /// Whether lines are echoed to stderr; tests turn this off to keep their output readable.
    static void setEcho(bool echo);

    /// Every line written since the process started or the last clear, oldest first. The capture
    /// keeps the newest kMaxCaptured lines.
    static std::vector<LogLine> captured();
    static std::vector<std::string> consoleCaptured();
    /// Count of lines ever captured; a script remembers it to look only at later lines.
    static std::size_t capturedTotal();
    static std::vector<LogLine> capturedSince(std::size_t total);
    static bool contains(std::string_view needle, std::size_t sinceTotal = 0);
    static void clearCapture();

    /// `text` made safe to print on one line: control characters and bytes that are not UTF-8
    /// are shown escaped (\n, \xFF), and past `maxBytes` the rest is cut to "... (N more
    /// bytes)". Messages quote values from files and players through this, so a 20 MB value or
    /// a binary file never reaches a terminal as it is.
    static std::string printable(std::string_view text, std::size_t maxBytes = kMaxLineBytes);

    static constexpr std::size_t kMaxCaptured = 20000;
    static constexpr std::uintmax_t kMaxFileBytes = 2 * 1024 * 1024;
    /// The longest line the log writes; every line passes through printable().
    static constexpr std::size_t kMaxLineBytes = 4096;
    /// How much of a value a message quotes.
    static constexpr std::size_t kMaxQuotedBytes = 80;
};

}  // namespace platform
