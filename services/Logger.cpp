#include "services/Logger.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace game {
namespace {

constexpr const char* kFileName = "/EventLog.txt";

std::string reason(int error) {
    return std::strerror(error);
}

// The locale whose date and time the player reads: LC_ALL, then LC_TIME, then LANG, the way
// POSIX programs pick it. None for the C locale (or one that is not installed), whose "%x %X"
// is the ambiguous "05/01/24 12:34:56"; such runs get ISO 8601 instead.
std::optional<std::locale> playerTimeLocale() {
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    if (name == nullptr) {
        return std::nullopt;
    }
    const std::string_view n(name);
    if (n == "C" || n == "POSIX" || n.starts_with("C.")) {
        return std::nullopt;
    }
    try {
        return std::locale(std::locale::classic(), name, std::locale::time);
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

// A full or read-only disk fails every event's line alike: one error line for the outage, not
// one for each event (each failed event still fails as it must).
bool failing = false;

void reportFailure(const std::string& line) {
    if (!failing) {
        failing = true;
        platform::Log::error(line + " (said once until writing works again)");
    }
}

void warnNoDataFolderOnce() {
    static bool warned = false;
    if (!warned) {
        warned = true;
        platform::Log::info(
            "EVENTLOG: this run has no data folder; event-log lines go to the debug log only");
    }
}

bool createEmpty(const std::string& path, const char* mode) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (file == nullptr) {
        platform::Log::error("EVENTLOG: cannot create " + path + ": " + reason(errno));
        return false;
    }
    if (std::fclose(file) != 0) {
        platform::Log::error("EVENTLOG: cannot create " + path + ": " + reason(errno));
        return false;
    }
    return true;
}

}  // namespace

bool Logger::IsActivated = true;

void Logger::describe(platform::TypeInfo<Logger>& t) {
    t.staticField("IsActivated", &Logger::IsActivated);
}

std::string Logger::logFilePath() {
    platform::Engine* engine = platform::Engine::tryCurrent();
    if (engine == nullptr || engine->dataDir().empty()) {
        return {};
    }
    return engine->dataDir().string() + kFileName;
}

std::string Logger::dateTimeText() {
    // The environment does not change during a run; looking the locale up once is enough.
    static const std::optional<std::locale> locale = playerTimeLocale();
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::ostringstream out;
    if (locale) {
        out.imbue(*locale);
        out << std::put_time(&local, "%x %X");
    } else {
        out << std::put_time(&local, "%Y-%m-%d %H:%M:%S");
    }
    return out.str();
}

bool Logger::logEvent(std::string_view className, std::string_view eventName) {
    if (!IsActivated) {
        return true;
    }
    std::string line = "[" + dateTimeText() + "]";
    line += className;
    line += " - ";
    line += eventName;
    platform::Log::info(line);

    const std::string path = logFilePath();
    if (path.empty()) {
        warnNoDataFolderOnce();
        return true;
    }
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (file == nullptr) {
        reportFailure("EVENTLOG: cannot open " + path + ": " + reason(errno));
        return false;
    }
    line += '\n';
    const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        reportFailure("EVENTLOG: cannot write to " + path + ": " +
                      reason(written ? errno : writeError));
        return false;
    }
    if (failing) {
        failing = false;
        platform::Log::info("EVENTLOG: writing to " + path + " works again");
    }
    return true;
}

bool Logger::ensureLogFile() {
    const std::string path = logFilePath();
    if (path.empty()) {
        return true;
    }
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        return true;
    }
    // "a", not "w": should the file appear in between, nothing in it is lost.
    return createEmpty(path, "a");
}

bool Logger::recreateLogFile() {
    const std::string path = logFilePath();
    if (path.empty()) {
        return true;
    }
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    if (std::filesystem::exists(status)) {
        if (!std::filesystem::is_regular_file(status)) {
            platform::Log::error("EVENTLOG: cannot delete " + path + ": it is not a file");
            return false;
        }
        if (!std::filesystem::remove(path, ec)) {
            platform::Log::error("EVENTLOG: cannot delete " + path + ": " + ec.message());
            return false;
        }
    }
    return createEmpty(path, "w");
}

}  // namespace game
