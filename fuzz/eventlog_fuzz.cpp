// The event log (DATA/EventLog.txt) as the analytics report reads it: whatever the file holds,
// the reader gives the lines that parse and one short line for each kind of damage, and the
// report built from them is a page that shows the data as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/EventLogReader.h"
#include "fuzz/FuzzReport.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = fuzz::scratchDir();
    fuzz::writeFile(folder / std::string(game::EventLogReader::kFileName), data, size);
    const game::EventLogReader::Contents log = game::EventLogReader::read(folder);
    if (!log.found) {
        __builtin_trap();
    }
    int previous = 0;
    for (const game::EventLogReader::Line& line : log.lines) {
        if (line.number <= previous || line.className.empty() ||
            line.className.find_first_of(" []") != std::string::npos) {
            __builtin_trap();
        }
        previous = line.number;
    }
    for (const std::string& problem : log.problems) {
        fuzz::expectOneLine(problem);
    }
    fuzz::checkReport(folder, platform::AnalyticsSinkReader::Contents{}, log);
    return 0;
}
