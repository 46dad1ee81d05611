// The progress store (DATA/prefs.db) and its backups as the game opens them at start-up: each
// input is put in a fresh folder as the store, as the only backup of a missing store, or as both.
// Whatever it holds, the game gets a working store that saves, each problem is one short line,
// and a file that was not used as it is stays in the folder byte for byte (moved aside, never
// overwritten or deleted).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/store/Prefs.h"

namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool keptSomewhere(const fs::path& folder, std::string_view bytes) {
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.is_regular_file() && e.file_size() == bytes.size() &&
            contents(e.path()) == bytes) {
            return true;
        }
    }
    return false;
}

void checkLines(const std::string& text) {
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        fuzz::expectOneLine(std::string_view(text).substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    if (size == 0) {
        return 0;
    }
    fuzz::forgetLog();
    const fs::path folder = fuzz::scratchDir() / "data";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path store = folder / "prefs.db";
    const int mode = data[0] % 3;  // 0: the store, 1: the only backup, 2: both
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (mode != 1) {
        fuzz::writeFile(store, data + 1, size - 1);
    }
    if (mode != 0) {
        fuzz::writeFile(platform::PrefsBackup(store).slotFile(0), data + 1, size - 1);
    }
    std::string error;
    {
        std::unique_ptr<platform::Prefs> prefs = platform::Prefs::open(store, &error);
        if (!prefs || !prefs->persistent()) {
            __builtin_trap();
        }
        if (!error.empty()) {
            checkLines(error);
            // Whatever the store made of the file, the player's bytes are still there.
            if (!bytes.empty() && !keptSomewhere(folder, bytes)) {
                __builtin_trap();
            }
        }
        if (!prefs->startupNotice().empty()) {
            fuzz::expectOneLine(prefs->startupNotice());
        }
        for (const auto& [key, value] : prefs->all()) {
            if (prefs->getInt(key, value + 1) != value) {
                __builtin_trap();
            }
        }
        prefs->setInt("fuzz.written", 7);
    }
    // What it saved reads back at the next start, without a word.
    error.clear();
    std::unique_ptr<platform::Prefs> again = platform::Prefs::open(store, &error);
    if (!again || again->getInt("fuzz.written") != 7 || !error.empty()) {
        fuzz::show("reopened: " + error);
        __builtin_trap();
    }
    fuzz::forgetLog();
    return 0;
}
