// The report's own chart drawing: numbers that read the same on every machine, and bars whose
// sizes follow their values.
#include "app/SvgChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <regex>

using game::SvgChart;

namespace {

// data-label -> the size of its bar along the value axis ("width" or "height").
std::map<std::string, double> barSizes(const std::string& svg, const char* along) {
    std::map<std::string, double> out;
    // The label must come before the size within the same tag, as [^>]* can't cross into the next
    // one.
    const std::regex rect(std::string("data-label=\"([^\"]*)\"[^>]*") + along + "=\"([0-9.]+)\"");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), rect); it != std::sregex_iterator();
         ++it) {
        // Bars that share a label are added together, so a group with several series yields one
        // total.
        out[(*it)[1]] += std::stod((*it)[2]);
    }
    return out;
}

}  // namespace

TEST(SvgChart, NumbersReadTheSameOnEveryMachine) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Values that round to zero lose their minus sign, thousands are split by commas, and NaN
    // becomes an en dash, written here as its UTF-8 bytes.
    const Case cases[] = {
        {0, 0, "0"},
        {-0.0, 0, "0"},
        {-0.04, 1, "0.0"},
        {999, 0, "999"},
        {12400, 0, "12,400"},
        {-1500, 0, "-1,500"},
        {3.14159, 2, "3.14"},
        {1234567.89, 1, "1,234,567.9"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "\xE2\x80\x93"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SvgChart::number(c.value, c.decimals), c.text) << c.value;
    }
    // A value already on a step stays there, as 10 does, while 11 goes up to 20. Zero gives 1, so
    // the result is still a usable axis length.
    EXPECT_EQ(SvgChart::niceCeiling(7), 10);
    EXPECT_EQ(SvgChart::niceCeiling(10), 10);
    EXPECT_EQ(SvgChart::niceCeiling(11), 20);
    EXPECT_EQ(SvgChart::niceCeiling(0.3), 0.5);
    EXPECT_EQ(SvgChart::niceCeiling(0), 1);
}

TEST(SvgChart, BarsAndColumnsAreAsLongAsTheirValues) {
    const std::vector<SvgChart::Series> one = {{"plays", "#123456"}};
    // Zero and a missing value are different things: 0.0 gives a bar of no width, std::nullopt
    // gives no bar at all. Four groups therefore leave three entries.
    const std::vector<SvgChart::Group> rows = {{"ten", {10.0}, "", ""},
                                               {"five", {5.0}, "", ""},
                                               {"none", {0.0}, "", ""},
                                               {"<unknown>", {std::nullopt}, "", "not recorded"}};
    const std::string bars = SvgChart::bars("test", one, rows);
    auto widths = barSizes(bars, "width");
    ASSERT_EQ(widths.size(), 3u) << "a missing value draws no bar";
    EXPECT_GT(widths["ten"], 0);
    EXPECT_NEAR(widths["ten"], 2 * widths["five"], 0.02);
    // Indexing a map adds a zero for an absent key, so this check means something only because the
    // size was asserted first.
    EXPECT_EQ(widths["none"], 0);
    EXPECT_NE(bars.find("&lt;unknown&gt;"), std::string::npos) << "labels are escaped";
    EXPECT_EQ(bars.find("<unknown>"), std::string::npos);
    EXPECT_NE(bars.find("not recorded"), std::string::npos);

    const std::vector<SvgChart::Series> two = {{"won", "#0a0"}, {"failed", "#a00"}};
    const std::vector<SvgChart::Group> levels = {{"1", {3.0, 1.0}, "", ""},
                                                 {"2", {1.0, 1.0}, "", ""},
                                                 {"3", {std::nullopt, std::nullopt}, "", "-"}};
    // The sums are 3 + 1 = 4 and 1 + 1 = 2, hence the factor of two.
    auto stacked = barSizes(SvgChart::columns("stack", two, levels, true), "height");
    EXPECT_NEAR(stacked["1"], 2 * stacked["2"], 0.02) << "a stack is as tall as its sum";
    auto grouped = barSizes(SvgChart::columns("side", two, levels, false), "height");
    // Side by side, the separate bars still add up to 4 and 2 in barSizes, so the same ratio
    // holds.
    EXPECT_NEAR(grouped["1"], 2 * grouped["2"], 0.02);
    // Both values of "3" are missing, so it has no entry; count() looks without inserting one.
    EXPECT_EQ(grouped.count("3"), 0u);
}
