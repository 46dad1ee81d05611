#pragma once

#include <string>

#include "app/AnalyticsReport.h"

namespace game {

/// The analytics report as one self-contained HTML page: styles and SVG charts inline, nothing
/// fetched from anywhere, no script. Everything that comes from the data is escaped. The same
/// report always gives the same page, byte for byte.
class ReportPage {
public:
    static std::string render(const AnalyticsReport& report);
};

}  // namespace game
