// The report opened in a real browser (Debian's chromium, headless): the charts are laid out
// with every bar in proportion to its number, and the picture shows them. A long test: it runs
// under `make test-long`, which installs the browser (scripts/setup browser).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>

#include "app/ReportTestSupport.h"
#include "helpers/TestEngine.h"
#include "platform/render/Bitmap.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBrowser = "/usr/bin/chromium";

// Charts whose bars grow upwards; the others grow to the right.
bool upright(const std::string& chart) {
    return chart == "level-outcomes" || chart == "level-times" || chart == "losses" ||
           chart == "sessions-per-day";
}

// Runs the browser headless on `page` with `what` ("--dump-dom", "--screenshot=..."), in a
// fresh profile, without any of its own network traffic.
test::CommandRun browse(const fs::path& page, const std::string& what, const fs::path& profile) {
    std::string cmd = std::string("timeout 120 ") + kBrowser +
                      " --headless --disable-gpu --no-first-run --disable-background-networking"
                      " --disable-component-update --disable-sync --hide-scrollbars"
                      " --window-size=1000,4200 --user-data-dir=" +
                      test::quoted(profile) + " " + what;
    if (geteuid() == 0) {
        cmd += " --no-sandbox";  // the browser refuses to run as root inside its sandbox
    }
    cmd += " " + test::quoted("file://" + page.string()) + " 2>/dev/null";
    return test::runCommand(cmd);
}

// The report with a script that writes where the browser drew every bar into the page, for
// --dump-dom to print. The report itself has no script.
fs::path measuringCopy(const fs::path& page, const fs::path& folder) {
    std::string html = test::readFile(page);
    const std::string script =
        "<pre id=\"measured\"></pre><script>"
        "document.getElementById('measured').textContent = JSON.stringify("
        "Array.from(document.querySelectorAll('rect.bar')).map(function (r) {"
        "  var b = r.getBoundingClientRect();"
        "  return [r.dataset.chart, r.dataset.series, r.dataset.label, Number(r.dataset.value),"
        "          b.width, b.height]; }));</script>";
    html.insert(html.rfind("</body>"), script);
    const fs::path copy = folder / "measured.html";
    std::ofstream(copy, std::ios::binary) << html;
    return copy;
}

std::size_t pixelsOf(const platform::Bitmap& b, int r, int g, int bl) {
    std::size_t n = 0;
    const auto& px = b.pixels();
    for (std::size_t i = 0; i + 3 < px.size(); i += 4) {
        n += px[i] == r && px[i + 1] == g && px[i + 2] == bl;
    }
    return n;
}

}  // namespace

TEST(ReportBrowser, ChromiumDrawsEveryChartWithItsNumbers) {
    if (std::getenv("MP_LONG_TESTS") == nullptr) {
        GTEST_SKIP() << "a long test: `make test-long` runs it";
    }
    ASSERT_TRUE(fs::exists(kBrowser)) << "no browser: run scripts/setup browser";
    test::TempDir data;
    test::TempDir work;
    ASSERT_EQ(test::playReportRuns(data.path()), "");
    const fs::path page = work / "report.html";
    test::CommandRun made = test::runGame("--report " + test::quoted(page) + " --data-dir " +
                                          test::quoted(data.path()));
    ASSERT_EQ(made.code, 0) << made.output;

    // Where the browser put every bar.
    test::CommandRun dom =
        browse(measuringCopy(page, work.path()), "--dump-dom", work / "profile1");
    ASSERT_EQ(dom.code, 0) << dom.output.substr(0, 2000);
    const std::size_t from = dom.output.find("<pre id=\"measured\">");
    ASSERT_NE(from, std::string::npos) << dom.output.substr(0, 2000);
    const std::size_t start = dom.output.find('>', from) + 1;
    const std::string text = dom.output.substr(start, dom.output.find("</pre>", start) - start);
    const nlohmann::json bars = nlohmann::json::parse(text, nullptr, false);
    ASSERT_TRUE(bars.is_array() && !bars.empty()) << text.substr(0, 2000);

    std::map<std::tuple<std::string, std::string, std::string>, double> value;
    std::map<std::string, double> pixelsPerUnit;
    for (const auto& b : bars) {
        const std::string chart = b[0];
        const double v = b[3];
        const double size = upright(chart) ? b[5].get<double>() : b[4].get<double>();
        value[{chart, b[1], b[2]}] = v;
        if (v <= 0) {
            EXPECT_LT(size, 0.5) << chart << " " << b.dump();
            continue;
        }
        ASSERT_GT(size, 0) << "a bar with a number is drawn: " << b.dump();
        // Every bar of a chart has the same length for one unit of its value.
        auto [it, first] = pixelsPerUnit.emplace(chart, size / v);
        if (!first) {
            EXPECT_NEAR(size / v, it->second, 0.6 / v + it->second * 0.01) << b.dump();
        }
    }
    struct Expected {
        const char* chart;
        const char* series;
        const char* label;
        double value;
    };
    const Expected expected[] = {
        {"funnel", "sessions", "Level started", 2},
        {"funnel", "sessions", "Level completed", 1},
        {"level-outcomes", "won", "1", 1},
        {"level-outcomes", "won", "2", 1},
        {"level-outcomes", "left without a result", "2", 1},
        {"level-outcomes", "failed", "3", 2},
        {"level-outcomes", "failed", "4", 1},
        {"losses", "rider died", "2", 1},
        {"losses", "rider died", "3", 1},
        {"losses", "time ran out", "3", 1},
        {"losses", "cause not recorded", "4", 1},
        {"videos", "offers", "Level (fail panels)", 4},
        {"videos", "completions", "Level (fail panels)", 1},
        {"coins-earned", "coins earned", "Levels won", 200},
    };
    for (const Expected& e : expected) {
        auto it = value.find({e.chart, e.series, e.label});
        ASSERT_NE(it, value.end()) << e.chart << " / " << e.series << " / " << e.label;
        EXPECT_EQ(it->second, e.value) << e.chart << " / " << e.series << " / " << e.label;
    }
    for (const char* chart : {"funnel", "level-outcomes", "level-times", "losses", "videos",
                              "coins-earned", "sessions-per-day"}) {
        EXPECT_TRUE(pixelsPerUnit.count(chart)) << chart << " has no drawn bar";
    }

    // The picture itself: a page of the report's colours, not a blank or an error page. It is
    // kept beside the test program to be looked at.
    const fs::path shot = fs::absolute("report-browser.png");
    fs::remove(shot);
    test::CommandRun pic = browse(page, "--screenshot=" + test::quoted(shot), work / "profile2");
    ASSERT_EQ(pic.code, 0);
    platform::Bitmap image;
    std::string error;
    ASSERT_TRUE(platform::Bitmap::load(shot, image, error)) << error;
    EXPECT_EQ(image.width(), 1000);
    EXPECT_GT(pixelsOf(image, 0x2e, 0x9e, 0x5b), 2000u) << "green bars (won)";
    EXPECT_GT(pixelsOf(image, 0xe0, 0x5a, 0x4f), 2000u) << "red bars (failed, died)";
    EXPECT_GT(pixelsOf(image, 0xf2, 0xa3, 0x3a), 100u) << "amber bars (time-ups)";
    std::cout << "screenshot of the report: " << shot.string() << "\n";
}
