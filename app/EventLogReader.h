#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// Reads back the event log that Logger writes (EventLog.txt in the data folder, one line
/// "[date and time]ClassName - EventName" per accepted custom event), for the report. Reads
/// only; a damaged file gives the lines that can be read and says what could not be.
class EventLogReader {
public:
    /// The file Logger appends to, in the data folder.
    static constexpr std::string_view kFileName = "EventLog.txt";
    /// Past this much of a file the rest is left out (the game writes a line per button press,
    /// so a real log stays far below it).
    static constexpr std::uintmax_t kMaxBytes = 64u * 1024u * 1024u;

    struct Line {
        int number = 0;         // from 1
        std::string time;       // as written: the local date and time in the player's locale
        std::string className;  // "CustomEvent"
        std::string name;       // may be empty: the empty name is a valid event name
    };

    struct Contents {
        std::filesystem::path file;
        bool found = false;
        std::vector<Line> lines;
        /// One line for each thing that could not be read, naming the file and why.
        std::vector<std::string> problems;
    };

    /// Reads `folder`/EventLog.txt. Never throws.
    static Contents read(const std::filesystem::path& folder);

    /// One line of the log without its line break; nothing when it is not an event line.
    static std::optional<Line> parseLine(std::string_view text, int number);
};

}  // namespace game
