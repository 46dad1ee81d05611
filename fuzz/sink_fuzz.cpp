// The analytics sink (DATA/analytics.db) as the report reads it, from outside the game: a
// damaged or foreign file is named in one short line per problem, never repaired or written,
// and the rows that can be read make a report page that shows them as text. SQLite checks its
// own pages; what this reaches is the reader's handling of what SQLite gives back, and the
// report's handling of whatever the rows hold.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz/FuzzReport.h"
#include "fuzz/FuzzSupport.h"
#include "platform/analytics/AnalyticsSink.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = fuzz::scratchDir();
    const std::filesystem::path file = folder / platform::AnalyticsSink::kFileName;
    fuzz::writeFile(file, data, size);
    const platform::AnalyticsSinkReader::Contents sink =
        platform::AnalyticsSinkReader::read(folder);
    if (!sink.found) {
        __builtin_trap();
    }
    for (const std::string& problem : sink.problems) {
        fuzz::expectOneLine(problem);
    }
    // Read, never written: the file is byte for byte what was put there, with nothing beside it.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream now;
    now << in.rdbuf();
    if (now.str() != std::string(reinterpret_cast<const char*>(data), size)) {
        __builtin_trap();
    }
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        (void)e;
        ++entries;
    }
    if (entries != 1) {
        __builtin_trap();
    }
    fuzz::checkReport(folder, sink, game::EventLogReader::Contents{});
    return 0;
}
