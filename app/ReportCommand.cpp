/*
 * Checks where the analytics are read from and where the page may go, then builds the report and
 * writes it as one file. The checks on the data folder and the output path all come before the
 * build, and the output is opened only once the whole page is in memory. Failures up to the
 * finished write return 2, while unreadable data is listed on `err` after the page is written and
 * still returns 0.
 */
#include "app/ReportCommand.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/AnalyticsReport.h"
#include "app/ReportPage.h"
#include "platform/store/DataFolder.h"

namespace game {
namespace {

namespace fs = std::filesystem;

bool isPage(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".html" || ext == ".htm";
}

// Whether writing `output` would replace something the game keeps in `folder`: its stores, its
// logs and its screenshots are all there, and none of them is a page.
bool overwritesGameFile(const fs::path& output, const fs::path& folder) {
    std::error_code ec;
    // An existing page may be replaced, so a report can be built again over an earlier one, even
    // inside the data folder.
    if (!fs::exists(output, ec) || isPage(output)) {
        return false;
    }
    // A bare file name has an empty parent path, so the path is made absolute first. Resolving
    // links and dots on both sides lets different spellings of one folder compare equal.
    const fs::path parent = fs::weakly_canonical(fs::absolute(output, ec).parent_path(), ec);
    return !ec && parent == fs::weakly_canonical(folder, ec);
}

}  // namespace

int runReportCommand(const std::string& dataDirFlag, const std::string& output, std::ostream& out,
                     std::ostream& err) {
    fs::path folder;
    if (dataDirFlag.empty()) {
        std::string why;
        std::optional<fs::path> byDefault = platform::DataFolder::defaultPath(&why);
        if (!byDefault) {
            err << "moto-pursuit: " << why << "\n";
            return 2;
        }
        folder = *byDefault;
    } else {
        std::error_code ec;
        folder = fs::absolute(dataDirFlag, ec);
        if (ec) {
            folder = dataDirFlag;
        }
    }
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    if (!fs::exists(status)) {
        err << "moto-pursuit: there is no data folder " << folder.string()
            << ", so there is nothing to report (check --data-dir)\n";
        return 2;
    }
    if (!fs::is_directory(status)) {
        err << "moto-pursuit: the data folder " << folder.string() << " is not a folder\n";
        return 2;
    }
    if (fs::is_directory(output, ec)) {
        err << "moto-pursuit: cannot write the report to " << output << ": it is a folder\n";
        return 2;
    }
    if (overwritesGameFile(output, folder)) {
        err << "moto-pursuit: the report would overwrite " << output
            << ", which the game keeps in its data folder; name another file\n";
        return 2;
    }

    const AnalyticsReport report = AnalyticsReport::build(folder);
    const std::string page = ReportPage::render(report);

    // Opening truncates an earlier report, which is why the page is rendered before this point.
    std::ofstream file(output, std::ios::binary | std::ios::trunc);
    if (!file) {
        err << "moto-pursuit: cannot write the report to " << output << ": " << std::strerror(errno)
            << "\n";
        return 2;
    }
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Closing flushes what is still buffered, so a full disk shows up in the check below rather
    // than going unnoticed in the destructor.
    file.close();
    if (!file) {
        // Saved at once, because removing the file may change errno before the message is built.
        const int why = errno;
        fs::remove(output, ec);  // half a page would read as a report with no data
        err << "moto-pursuit: cannot write the report to " << output << ": " << std::strerror(why)
            << "\n";
        return 2;
    }
    for (const std::string& problem : report.problems) {
        err << "moto-pursuit: report: " << problem << "\n";
    }
    out << "moto-pursuit: wrote the analytics report of " << folder.string() << " to " << output
        << " (" << report.storedEvents << " stored events, " << report.loggedEvents
        << " event-log lines)\n";
    return 0;
}

}  // namespace game
