#include "platform/core/Log.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::deque<LogLine> lines;
    std::deque<std::string> consoleLines;
    std::size_t total = 0;
    bool echo = true;
    std::ofstream file;
};

LogState& state() {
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

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (s.echo) {
        std::fprintf(stderr, "%s: %.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file.is_open()) {
        s.file << prefix(level) << ": " << text << '\n';
        s.file.flush();
    }
    s.lines.push_back({level, std::string(text)});
    if (s.lines.size() > kMaxCaptured) {
        s.lines.pop_front();
    }
    ++s.total;
}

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
    {
        std::lock_guard lock(s.mutex);
        if (s.file.is_open()) {
            s.file.close();
        }
        // Every run appends; past a couple of megabytes the old lines move to "<name>.1" (one
        // generation is kept) so the file does not grow without end.
        std::error_code ec;
        if (std::filesystem::file_size(file, ec) > kMaxFileBytes && !ec) {
            std::filesystem::rename(file, file.string() + ".1", ec);
        }
        s.file.open(file, std::ios::app);
        if (s.file.is_open()) {
            return true;
        }
    }
    error("LOG: cannot open the log file " + file.string() + "; logging to stderr only");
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
    std::size_t skip = total > first ? total - first : 0;
    if (skip >= s.lines.size()) {
        return {};
    }
    return {s.lines.begin() + static_cast<std::ptrdiff_t>(skip), s.lines.end()};
}

bool Log::contains(std::string_view needle, std::size_t sinceTotal) {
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
    s.lines.clear();
    s.consoleLines.clear();
}

}  // namespace platform
