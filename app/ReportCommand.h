#pragma once

#include <ostream>
#include <string>

namespace game {

/// `moto-pursuit --report FILE`: reads the analytics of the data folder (`dataDirFlag`, or the
/// default folder when empty) and writes the report page to `output`. Changes nothing in the
/// data folder and creates nothing there (unless `output` itself points there).
///
/// Returns 0 when the page is written, also when parts of the data could not be read (the page
/// names them, and each gets a line on `err`). Returns 2 with one line on `err` when there is
/// no data folder (most likely a mistyped --data-dir: an empty page would hide that), when the
/// page cannot be written, or when it would overwrite a file the game keeps.
int runReportCommand(const std::string& dataDirFlag, const std::string& output, std::ostream& out,
                     std::ostream& err);

}  // namespace game
