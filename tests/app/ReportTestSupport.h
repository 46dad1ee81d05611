#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "helpers/CommandRun.h"
#include "platform/analytics/AnalyticsSinkReader.h"

namespace test {

/// Plays the report's play scripts (tests/app/report: two runs with the analytics service and
/// one without) against the real game into `data`; the failing run's output, or empty.
std::string playReportRuns(const std::filesystem::path& data);

std::string readFile(const std::filesystem::path& file);

/// The data-value of the bar of `chart` and `series` labelled `label` in a report page.
std::optional<std::string> barValue(const std::string& page, const std::string& chart,
                                    const std::string& series, const std::string& label);

/// Every file in `folder` with its bytes, to show that reading changed nothing.
std::string folderState(const std::filesystem::path& folder);

/// Sink rows made by hand, with the times the test chooses.
class SinkRows {
public:
    /// The clock starts at 2024-05-01 08:00:00 UTC.
    SinkRows();
    /// Moves the clock on by `seconds`; rows are stamped with the clock.
    SinkRows& after(double seconds);
    SinkRows& mobile(const std::string& name, const std::string& params = "{}");
    /// An engine level event with its "level" parameter.
    SinkRows& engine(const std::string& name, int level);
    SinkRows& raw(const std::string& time, const std::string& source, const std::string& name,
                  const std::string& params);
    const platform::AnalyticsSinkReader::Contents& contents() const { return contents_; }

private:
    platform::AnalyticsSinkReader::Contents contents_;
    double clock_;
};

}  // namespace test
