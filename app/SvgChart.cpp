/*
 * Builds the chart markup by appending SVG elements to a string, with no drawing library and no
 * state kept between calls. The three chart builders first take the largest value in their groups
 * and turn it into a scale; bars and columns go through a rounded axis, while the funnel scales
 * straight to its largest step. They then open the svg tag, walk the groups while moving a drawing
 * position along, and close the tag at the end. The small helpers above them do the formatting and
 * escaping, so labels and colours reach the markup escaped.
 */
#include "app/SvgChart.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "app/HtmlText.h"

namespace game {
namespace {

constexpr double kWidth = 880;
constexpr std::size_t kLongestLabel = 30;
constexpr const char* kInk = "#1d2433";
constexpr const char* kGrid = "#e6e9f0";

// Coordinates with two decimals: enough for a crisp drawing, short in the file.
std::string at(double v) {
    return SvgChart::number(v, 2);
}

// The shortest text that reads back as `v`, for the data attributes tests and tools read.
std::string exact(double v) {
    // The shortest round-trip form of a double takes at most 24 characters, so the buffer always
    // suffices.
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, r.ptr);
    return s == "-0" ? "0" : s;
}

// The ellipsis is added after the cut, so a shortened label can be up to 32 bytes long.
std::string shortLabel(const std::string& label) {
    // Counted in bytes, cut only before a character's first byte.
    if (label.size() <= kLongestLabel) {
        return label;
    }
    std::size_t cut = kLongestLabel - 1;
    // label[cut] is the first byte dropped. While it is a UTF-8 continuation byte the cut moves
    // back: if a two-byte character fills bytes 28 and 29, the cut goes from 29 to 28 and the
    // whole character is dropped.
    while (cut > 0 && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return label.substr(0, cut) + "\xE2\x80\xA6";
}

// `content` is escaped, so no child element can be passed through it. `extra` goes into the tag as
// it stands and must be ready-made attributes starting with a space, because it directly follows a
// closing quote.
std::string text(double x, double y, const std::string& content, const char* anchor,
                 std::string_view extra = {}) {
    return "<text x=\"" + at(x) + "\" y=\"" + at(y) + "\" text-anchor=\"" + anchor + "\"" +
           std::string(extra) + ">" + escapeHtml(content) + "</text>";
}

// data-value keeps the full precision while the tooltip shows the value rounded to `decimals`.
// Sizes are clamped at zero because SVG does not allow a negative width or height; a negative
// value still shows in data-value and the tooltip.
std::string bar(std::string_view id, const SvgChart::Series& s, const std::string& label,
                double value, double x, double y, double w, double h, int decimals) {
    return "<rect class=\"bar\" data-chart=\"" + escapeHtml(id) + "\" data-series=\"" +
           escapeHtml(s.name) + "\" data-label=\"" + escapeHtml(label) + "\" data-value=\"" +
           exact(value) + "\" x=\"" + at(x) + "\" y=\"" + at(y) + "\" width=\"" +
           at(std::max(0.0, w)) + "\" height=\"" + at(std::max(0.0, h)) + "\" fill=\"" +
           escapeHtml(s.color) + "\" rx=\"2\"><title>" + escapeHtml(label) + " \xC2\xB7 " +
           escapeHtml(s.name) + ": " + escapeHtml(SvgChart::number(value, decimals)) +
           "</title></rect>";
}

// Leaves the svg element open, and the caller appends the closing tag. The fill set here is
// inherited, so text without a fill of its own comes out in the ink colour.
std::string open(std::string_view id, double height, std::string_view role) {
    return "<svg class=\"chart\" id=\"chart-" + escapeHtml(id) + "\" viewBox=\"0 0 " + at(kWidth) +
           " " + at(height) + "\" width=\"" + at(kWidth) + "\" height=\"" + at(height) +
           "\" role=\"img\" aria-label=\"" + escapeHtml(role) + "\" font-size=\"12\" fill=\"" +
           kInk + "\">";
}

// A value axis from 0 to `top` in `divisions` equal steps of round numbers.
struct Axis {
    // The defaults serve a chart with nothing above zero: the axis runs from 0 to 1, and dividing
    // by `top` stays valid.
    double top = 1;
    int divisions = 1;
    int decimals = 0;  // for the tick labels
};

Axis axisFor(double largest, bool whole) {
    Axis a;
    // Written as a negation so that NaN also takes this branch.
    if (!(largest > 0)) {
        return a;
    }
    if (whole && largest <= 5) {
        // Counts of a few: one tick per whole number, never 0.25 of a death.
        a.top = std::ceil(largest - 1e-9);
        a.divisions = static_cast<int>(a.top);
        return a;
    }
    a.top = SvgChart::niceCeiling(largest);
    // The leading digit of the top, which is 1, 2 or 5. The tiny addition stops a logarithm that
    // lands just under a whole number from being floored one power too low.
    const double lead = a.top / std::pow(10.0, std::floor(std::log10(a.top) + 1e-9));
    // A top of 20 is split in four, giving steps of 5; tops of 10 and 50 are split in five, giving
    // steps of 2 and 10.
    a.divisions = std::lround(lead) == 2 ? 4 : 5;
    const double step = a.top / a.divisions;
    // Just enough decimals to tell the ticks apart: a top of 0.5 has steps of 0.1 and needs one, a
    // top of 0.2 has steps of 0.05 and needs two.
    a.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
    return a;
}

bool hasValue(const SvgChart::Group& g) {
    return std::any_of(g.values.begin(), g.values.end(),
                       [](const auto& v) { return v.has_value(); });
}

bool anyValue(const std::vector<SvgChart::Group>& groups) {
    return std::any_of(groups.begin(), groups.end(), hasValue);
}

// For a group of 3 and 4 this gives 4 side by side and 7 stacked. Negative values add nothing to a
// sum, matching the zero height they are drawn with, and the result is never below 0.
double largest(const std::vector<SvgChart::Group>& groups, bool stacked) {
    double top = 0;
    for (const auto& g : groups) {
        double sum = 0;
        for (const auto& v : g.values) {
            if (v) {
                top = std::max(top, *v);
                sum += std::max(0.0, *v);
            }
        }
        if (stacked) {
            top = std::max(top, sum);
        }
    }
    return top;
}

}  // namespace

std::string SvgChart::number(double value, int decimals) {
    if (!std::isfinite(value)) {
        return "\xE2\x80\x93";
    }
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // A small negative value can round to nothing but zeros, as -0.001 does to "-0.00" at two
    // decimals. The sign goes before the grouping below, which counts from the first digit.
    if (s.find_first_not_of("-0.") == std::string::npos && s.front() == '-') {
        s.erase(0, 1);  // no "-0"
    }
    // Thousands apart with a comma: 12,400 coins reads at a glance.
    const std::size_t point = std::min(s.find('.'), s.size());
    const std::size_t digitsFrom = s.front() == '-' ? 1 : 0;
    // Works from right to left, so an insertion never shifts a position still to be visited:
    // 1234567 becomes 1234,567 and then 1,234,567. Counting from digitsFrom keeps -123 from
    // turning into "-,123".
    for (std::size_t i = point; i > digitsFrom + 3; i -= 3) {
        s.insert(i - 3, ",");
    }
    return s;
}

double SvgChart::niceCeiling(double value) {
    if (!(value > 0)) {
        return 1;
    }
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // For 12 the power is 10, so 10 fails and 20 is returned. The tolerance lets a value that
        // rounding pushed a hair above a step stay on that step.
        if (step * power >= value * (1 - 1e-12)) {
            return step * power;
        }
    }
    return 10 * power;
}

std::string SvgChart::legend(const std::vector<Series>& series) {
    std::string out = "<div class=\"legend\">";
    for (const Series& s : series) {
        // The colour is handed over as the custom property --c, which draws nothing by itself; a
        // style rule has to use it.
        out += "<span style=\"--c:" + escapeHtml(s.color) + "\">" + escapeHtml(s.name) + "</span>";
    }
    return out + "</div>";
}

std::string SvgChart::bars(std::string_view id, const std::vector<Series>& series,
                           const std::vector<Group>& rows, int decimals) {
    constexpr double kLabel = 210;
    constexpr double kArea = 480;  // leaves room for the value and a short caption
    constexpr double kBar = 16;
    constexpr double kGap = 3;
    constexpr double kRowGap = 14;
    constexpr double kTop = 22;
    // Asking for no decimals is taken to mean that the values are counts, so small axes get
    // whole-number ticks.
    const Axis axis = axisFor(largest(rows, false), decimals == 0);
    const double scale = kArea / axis.top;
    // Bars plus the gaps between them: two series take 2 * 16 + 3 = 35. The empty case is separate
    // because size() - 1 would wrap around on an unsigned zero.
    const double bandHeight = static_cast<double>(series.size()) * kBar +
                              static_cast<double>(series.empty() ? 0 : series.size() - 1) * kGap;
    const double height = kTop + static_cast<double>(rows.size()) * (bandHeight + kRowGap) + 4;

    std::string out = open(id, height, "bar chart");
    // Grid lines and tick labels are left out when no row has a value, since the axis would then
    // be only the 0 to 1 default.
    for (int i = 0; anyValue(rows) && i <= axis.divisions; ++i) {
        const double x = kLabel + kArea * i / axis.divisions;
        out += "<line x1=\"" + at(x) + "\" y1=\"" + at(kTop - 6) + "\" x2=\"" + at(x) + "\" y2=\"" +
               at(height - 4) + "\" stroke=\"" + kGrid + "\"/>";
        out += text(x, kTop - 10, number(axis.top * i / axis.divisions, axis.decimals), "middle",
                    " font-size=\"10\" fill=\"#6b7385\"");
    }
    double y = kTop;
    for (const Group& row : rows) {
        out += "<g class=\"row\">";
        // Written out by hand because text() would escape the nested title, which gives the full
        // label on hover when the visible one is cut.
        out += "<text x=\"" + at(kLabel - 10) + "\" y=\"" + at(y + bandHeight / 2 + 4) +
               "\" text-anchor=\"end\"><title>" + escapeHtml(row.label) + "</title>" +
               escapeHtml(shortLabel(row.label)) + "</text>";
        if (!hasValue(row)) {
            // Nothing at all for this row: one line says so.
            out += text(kLabel + 4, y + bandHeight / 2 + 4, row.missing, "start",
                        " font-style=\"italic\" fill=\"#6b7385\"");
        }
        for (std::size_t s = 0; s < series.size() && hasValue(row); ++s) {
            const double by = y + static_cast<double>(s) * (kBar + kGap);
            // A row may carry fewer values than there are series; the rest count as missing.
            const std::optional<double> v = s < row.values.size() ? row.values[s] : std::nullopt;
            if (!v) {
                out += text(kLabel + 4, by + kBar - 4, row.missing, "start",
                            " font-style=\"italic\" fill=\"#6b7385\"");
                continue;
            }
            // On an axis up to 20 the scale is 24 per unit, so 12 gives a width of 288. A zero or
            // negative value has no width but still gets its number, which sets it apart from a
            // missing one.
            const double w = std::max(0.0, *v) * scale;
            out += bar(id, series[s], row.label, *v, kLabel, by, w, kBar, decimals);
            out += text(kLabel + w + 6, by + kBar - 4, number(*v, decimals), "start",
                        " font-weight=\"bold\"");
        }
        if (!row.caption.empty()) {
            out +=
                text(kWidth - 4, y + bandHeight / 2 + 4, row.caption, "end", " fill=\"#6b7385\"");
        }
        out += "</g>";
        y += bandHeight + kRowGap;
    }
    return out + "</svg>";
}

std::string SvgChart::columns(std::string_view id, const std::vector<Series>& series,
                              const std::vector<Group>& groups, bool stacked, int decimals,
                              std::string_view unit, bool whole) {
    constexpr double kLeft = 52;
    constexpr double kRight = 12;
    constexpr double kTop = 26;
    constexpr double kPlot = 200;
    constexpr double kBottom = 34;
    const double height = kTop + kPlot + kBottom;
    // At least 1, so that an empty chart still has a slot width to divide by.
    const double count = std::max<double>(1, static_cast<double>(groups.size()));
    const double slot = (kWidth - kLeft - kRight) / count;
    const double seriesCount = std::max<double>(1, static_cast<double>(series.size()));
    // Stacked or single columns take up to 70% of the slot, while side-by-side ones share 80% of
    // it; the fixed limits keep columns from growing too wide when there are few groups.
    const double columnWidth = stacked || series.size() == 1
                                   ? std::min(36.0, slot * 0.7)
                                   : std::min(22.0, slot * 0.8 / seriesCount);
    const Axis axis = axisFor(largest(groups, stacked), whole);
    const double scale = kPlot / axis.top;
    const double base = kTop + kPlot;
    // Crowded axes name every few categories only.
    const auto labelEvery = static_cast<std::size_t>(std::max(1.0, std::ceil(40 / slot)));
    const bool valueLabels = !stacked && slot / seriesCount >= 12;
    const char* valueSize = slot / seriesCount >= 18 ? " font-size=\"10\"" : " font-size=\"9\"";

    std::string out = open(id, height, "column chart");
    for (int i = 0; i <= axis.divisions; ++i) {
        // SVG's y grows downwards, so larger values are subtracted from the baseline.
        const double y = base - kPlot * i / axis.divisions;
        out += "<line x1=\"" + at(kLeft) + "\" y1=\"" + at(y) + "\" x2=\"" + at(kWidth - kRight) +
               "\" y2=\"" + at(y) + "\" stroke=\"" + (i == 0 ? "#b9bfcc" : kGrid) + "\"/>";
        out += text(kLeft - 8, y + 4,
                    number(axis.top * i / axis.divisions, axis.decimals) + std::string(unit), "end",
                    " font-size=\"10\" fill=\"#6b7385\"");
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        const double center = kLeft + slot * (static_cast<double>(g) + 0.5);
        const double groupWidth = stacked ? columnWidth : columnWidth * seriesCount;
        double x = center - groupWidth / 2;
        double stackTop = base;
        // The highest point drawn so far, meaning the smallest y; the caption is placed just above
        // it.
        double highest = base;
        bool anyValue = false;
        out += "<g class=\"column\">";
        for (std::size_t s = 0; s < series.size(); ++s) {
            const std::optional<double> v =
                s < group.values.size() ? group.values[s] : std::nullopt;
            if (!v) {
                // Side by side, a missing series keeps its place empty so the others stay in line
                // across groups. A stack has a single x and nothing to skip.
                if (!stacked) {
                    x += columnWidth;
                }
                continue;
            }
            anyValue = true;
            const double h = std::max(0.0, *v) * scale;
            if (stacked) {
                // Moved up before drawing, because a rect's y is its top edge. With a top of 10
                // the scale is 20, so values 3 and 4 start at y 166 and 86 above the baseline at
                // 226.
                stackTop -= h;
                out += bar(id, series[s], group.label, *v, x, stackTop, columnWidth, h, decimals);
                highest = stackTop;
            } else {
                // One unit is left free on each side, so neighbouring columns stand two apart.
                out += bar(id, series[s], group.label, *v, x + 1, base - h, columnWidth - 2, h,
                           decimals);
                if (valueLabels && *v > 0) {
                    out += text(x + columnWidth / 2, base - h - 4, number(*v, decimals), "middle",
                                valueSize);
                }
                // Allows 12 more for a value label, so that the caption does not land on it.
                highest = std::min(highest, base - h - (valueLabels && *v > 0 ? 12 : 0));
                x += columnWidth;
            }
        }
        // Only whether `missing` is empty matters here: the column gets a dash, not the text, and
        // an empty string suppresses the dash.
        if (!anyValue && !group.missing.empty()) {
            out += text(center, base - 4, "\xE2\x80\x93", "middle", " fill=\"#b9bfcc\"");
        }
        if (!group.caption.empty()) {
            out += text(center, highest - 5, group.caption, "middle",
                        " font-size=\"10\" font-weight=\"bold\"");
        }
        if (g % labelEvery == 0) {
            out += text(center, base + 16, group.label, "middle", " fill=\"#6b7385\"");
        }
        out += "</g>";
    }
    return out + "</svg>";
}

std::string SvgChart::funnel(std::string_view id, const std::vector<std::string>& colors,
                             const std::vector<Group>& steps) {
    constexpr double kLabel = 170;
    constexpr double kArea = 520;
    constexpr double kBar = 34;
    constexpr double kGap = 22;
    const double height = static_cast<double>(steps.size()) * (kBar + kGap) - kGap + 8;
    // At least 1, so steps that are all zero do not cause a division by zero.
    const double top = std::max(1.0, largest(steps, false));

    // Without steps the computed height is negative (-14), so a minimum is applied.
    std::string out = open(id, std::max(height, 10.0), "funnel");
    double y = 4;
    std::optional<double> before;
    std::size_t index = 0;
    for (const Group& step : steps) {
        const std::string& color = colors.empty() ? "#4f7cff" : colors[index++ % colors.size()];
        const Series series{"sessions", color};
        // A missing value counts as 0 here, and the step's `missing` text is not used.
        const double v = step.values.empty() || !step.values[0] ? 0 : *step.values[0];
        const double w = kArea * std::max(0.0, v) / top;
        const double x = kLabel + (kArea - w) / 2;
        if (before) {
            // A step of 50 after one of 200 reads 25%. After a step of zero there is no share to
            // give, so only the arrow is drawn.
            const std::string change =
                *before > 0 ? "\xE2\x86\x93 " + number(100 * v / *before) + "% of the step above"
                            : "\xE2\x86\x93";
            out += text(kLabel + kArea / 2, y - 7, change, "middle",
                        " font-size=\"10\" fill=\"#6b7385\"");
        }
        out += text(kLabel - 12, y + kBar / 2 + 5, step.label, "end",
                    " font-size=\"14\" font-weight=\"bold\"");
        // The full width behind each bar shows what the step could have been.
        out += "<rect x=\"" + at(kLabel) + "\" y=\"" + at(y) + "\" width=\"" + at(kArea) +
               "\" height=\"" + at(kBar) + "\" fill=\"#eef1f7\" rx=\"3\"/>";
        out += bar(id, series, step.label, v, x, y, w, kBar, 0);
        // White on the bar when it is wide enough to hold the number, ink on the track if not.
        const std::string look = w >= 40 ? " font-size=\"14\" font-weight=\"bold\" fill=\"#fff\""
                                         : " font-size=\"14\" font-weight=\"bold\"";
        out += text(kLabel + kArea / 2, y + kBar / 2 + 5, number(v), "middle", look);
        if (!step.caption.empty()) {
            out += text(kWidth - 4, y + kBar / 2 + 5, step.caption, "end", " fill=\"#6b7385\"");
        }
        before = v;
        y += kBar + kGap;
    }
    return out + "</svg>";
}

}  // namespace game
