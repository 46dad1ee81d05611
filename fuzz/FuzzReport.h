#pragma once

// The analytics report built from what a reader gave, and checked as the page a browser opens:
// UTF-8 throughout, nothing from the data taken for markup (the page has no script and never
// loads anything), and each problem one short line.
#include <algorithm>
#include <cctype>
#include <string>

#include "app/AnalyticsReport.h"
#include "app/ReportPage.h"
#include "fuzz/FuzzSupport.h"

namespace fuzz {

inline void checkReport(const std::filesystem::path& folder,
                        const platform::AnalyticsSinkReader::Contents& sink,
                        const game::EventLogReader::Contents& log) {
    const game::AnalyticsReport report = game::AnalyticsReport::fromContents(folder, sink, log);
    for (const std::string& line : report.problems) {
        expectOneLine(line);
    }
    std::string page = game::ReportPage::render(report);
    if (!game::isValidUtf8(page)) {
        __builtin_trap();
    }
    std::transform(page.begin(), page.end(), page.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* never : {"<script", "<iframe", "<img", "javascript:", "<link", "<object"}) {
        if (page.find(never) != std::string::npos) {
            __builtin_trap();
        }
    }
}

}  // namespace fuzz
