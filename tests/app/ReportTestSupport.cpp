/*
 * Plays scripted games, reads back report pages and folders, and builds sink rows in memory for
 * the report tests. Tests of the whole program compare folderState before and after a run and pick
 * single values out of the page with barValue. Tests of the page alone chain calls on SinkRows,
 * where mobile and engine stamp rows from one shared clock and both end in raw, which appends the
 * row. Since the clock moves only through after, the order of the chained calls decides the times.
 */
#include "app/ReportTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

namespace test {

std::string playReportRuns(const std::filesystem::path& data) {
    const std::filesystem::path folder =
        std::filesystem::path(MP_SOURCE_DIR) / "tests" / "app" / "report";
    // The runs share one data folder, so their events add up. The first run that fails ends the
    // loop.
    for (const char* run : {"first_run.txt", "second_run.txt", "no_analytics_run.txt"}) {
        CommandRun r =
            runGame("--headless --script " + quoted(folder / run) + " --data-dir " + quoted(data));
        if (r.code != 0) {
            return std::string(run) + " ended with " + std::to_string(r.code) + ":\n" + r.output;
        }
    }
    return {};
}

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<std::string> barValue(const std::string& page, const std::string& chart,
                                    const std::string& series, const std::string& label) {
    // The attributes must stand in the page in exactly this order, and a label must be passed as
    // the page spells it, escapes included.
    const std::string key = "data-chart=\"" + chart + "\" data-series=\"" + series +
                            "\" data-label=\"" + label + "\" data-value=\"";
    const std::size_t at = page.find(key);
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t from = at + key.size();
    return page.substr(from, page.find('"', from) - from);
}

std::string folderState(const std::filesystem::path& folder) {
    std::vector<std::string> entries;
    // The iteration order is unspecified, hence the sort below. Folders add just their name; files
    // add size and a hash of their bytes.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
        std::string line = e.path().lexically_relative(folder).string();
        if (e.is_regular_file()) {
            line += " " + std::to_string(e.file_size()) + " " +
                    std::to_string(std::hash<std::string>()(readFile(e.path())));
        }
        entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    std::string out;
    for (const std::string& e : entries) {
        out += e + "\n";
    }
    return out;
}

SinkRows::SinkRows() : clock_(1714550400.0) {
    contents_.found = true;
    contents_.file = "/data/analytics.db";
}

SinkRows& SinkRows::after(double seconds) {
    clock_ += seconds;
    return *this;
}

SinkRows& SinkRows::mobile(const std::string& name, const std::string& params) {
    std::time_t whole = static_cast<std::time_t>(clock_);
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char text[40];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    // Rounding can reach 1000, for example from a fraction of 0.9996, so the cap at 999 keeps
    // three digits. A fraction of 0.25 gives ".250Z".
    std::snprintf(
        text + n, sizeof text - n, ".%03dZ",
        std::min(999, static_cast<int>((clock_ - static_cast<double>(whole)) * 1000 + 0.5)));
    return raw(text, "mobile", name, params);
}

SinkRows& SinkRows::engine(const std::string& name, int level) {
    // The row is first added as a mobile one to get its time stamp, then its source is changed in
    // place.
    mobile(name, "{\"level\":" + std::to_string(level) + "}");
    contents_.rows.back().source = "engine";
    return *this;
}

SinkRows& SinkRows::raw(const std::string& time, const std::string& source, const std::string& name,
                        const std::string& params) {
    const auto id = static_cast<std::int64_t>(contents_.rows.size()) + 1;
    contents_.rows.push_back({id, time, source, name, params, ""});
    return *this;
}

}  // namespace test
