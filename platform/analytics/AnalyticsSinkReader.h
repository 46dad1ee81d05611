#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/analytics/AnalyticsTypes.h"

namespace platform {

/// Reads back the analytics sink of a data folder for a report, from outside the game and
/// without changing anything in the folder: no lock is taken, no file is created, written,
/// moved aside or checkpointed, even when the file is damaged. The game may be running.
///
/// Events the game has written but not yet folded into the file (they wait in its -wal file,
/// because the game is running or stopped abruptly) are read too: the file and its -wal are
/// copied to a private temporary folder and read there.
class AnalyticsSinkReader {
public:
    struct Contents {
        /// `folder`/analytics.db, as read.
        std::filesystem::path file;
        /// Whether there is a sink file at all; a missing one is no problem, just no data.
        bool found = false;
        /// Whether some of `rows` came from the -wal file beside it.
        bool readUnsavedEvents = false;
        /// Every event that could be read, in the order they were written.
        std::vector<AnalyticsRow> rows;
        /// One line for each thing that could not be read, naming the file and why; the rows
        /// before the damage are still in `rows`.
        std::vector<std::string> problems;
    };

    /// Reads `folder`/analytics.db. Never throws; everything that goes wrong ends up in
    /// `problems`.
    static Contents read(const std::filesystem::path& folder);
};

}  // namespace platform
