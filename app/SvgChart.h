#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The report's charts as inline SVG, drawn by hand: horizontal bars, columns and a funnel.
/// Every bar is a <rect class="bar"> carrying data-chart, data-series, data-label and
/// data-value, with its size in proportion to the value on the chart's own scale, and a
/// <title> for the tooltip. Labels are escaped here; callers pass plain text.
class SvgChart {
public:
    struct Series {
        std::string name;
        std::string color;  // a CSS colour
    };

    /// One row of bars (or one column group): a value per series; an empty value is drawn as
    /// the `missing` text instead of a bar.
    struct Group {
        std::string label;
        std::vector<std::optional<double>> values;
        /// Text after the bars (rows) or above the columns; may be empty.
        std::string caption;
        /// Shown where a value is missing.
        std::string missing = "not recorded";
    };

    /// Horizontal bars, the series of a row side by side, one shared scale.
    static std::string bars(std::string_view id, const std::vector<Series>& series,
                            const std::vector<Group>& rows, int decimals = 0);

    /// Columns over categories (levels, days), the series of a category side by side, or
    /// stacked when `stacked`. `whole` says the values are counts, so the axis ticks are whole
    /// numbers too; `unit` follows the tick labels.
    static std::string columns(std::string_view id, const std::vector<Series>& series,
                               const std::vector<Group>& groups, bool stacked, int decimals = 0,
                               std::string_view unit = {}, bool whole = true);

    /// A funnel of steps, each bar centred and as wide as its share of the largest step, in
    /// the colours in turn; the caption goes on the right.
    static std::string funnel(std::string_view id, const std::vector<std::string>& colors,
                              const std::vector<Group>& steps);

    /// An HTML legend for `series`.
    static std::string legend(const std::vector<Series>& series);

    /// `value` with `decimals` digits after the point, the same on every machine.
    static std::string number(double value, int decimals = 0);
    /// The smallest of 1, 2 and 5 times a power of ten at or above `value` (1 for 0 or less).
    static double niceCeiling(double value);
};

}  // namespace game
