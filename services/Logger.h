#pragma once

#include <string>
#include <string_view>

#include "platform/core/TypeRegistry.h"

namespace game {

/// The local event log: one time-stamped line per accepted custom event, in the debug log and
/// in EventLog.txt in the data folder. A static class: there is one log per process.
class Logger {
public:
    /// Whether event-log lines are written at all. On from start-up; LogSettings copies its
    /// own switch in here.
    static bool IsActivated;

    static void describe(platform::TypeInfo<Logger>& t);

    /// Data folder + "/EventLog.txt"; empty when this run has no data folder (nothing is stored).
    static std::string logFilePath();

    /// While IsActivated: writes "[" + local date and time + "]" + className + " - " + eventName
    /// to the debug log, then appends it and a line break to the log file (opened, written and
    /// closed for this line). Returns false, with the reason in the debug log, when the file
    /// cannot be opened or written.
    static bool logEvent(std::string_view className, std::string_view eventName);

    /// Creates the log file, empty, when there is none yet. False (and one error line) when it
    /// cannot be created.
    static bool ensureLogFile();
    /// Deletes the log file and creates it again, empty. Refuses (one error line) when the path
    /// holds something other than a file, so a folder put there is never removed.
    static bool recreateLogFile();

    /// The current local date and time in the general form of the user's locale.
    static std::string dateTimeText();
};

}  // namespace game
