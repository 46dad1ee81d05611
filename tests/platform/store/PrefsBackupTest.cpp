// Progress is never silently reset: a store found damaged or missing comes back from the newest
// good backup copy, the player is told once, and only with no good copy does the game start
// fresh, saying so.
#include "platform/store/PrefsBackup.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "helpers/TestEngine.h"
#include "platform/Platform.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiModule.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::int64_t sequenceOf(const fs::path& copy) {
    sqlite3* db = nullptr;
    std::int64_t sequence = -1;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sequence FROM backup_info", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            sequence = sqlite3_column_int64(stmt, 0);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return sequence;
}

// Files whose name holds `part`, not counting the side files that move along with them.
int filesNamed(const fs::path& folder, const std::string& part) {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const bool side = name.ends_with("-wal") || name.ends_with("-shm");
        n += !side && name.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
}

// A store with two backups: the older holds CashPref 100, the newer CashPref 250 and Gun4 1.
void storeWithTwoBackups(const fs::path& file) {
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    std::string error;
    prefs->setInt("CashPref", 100);
    ASSERT_TRUE(prefs->backupNow(error)) << error;
    prefs->setInt("CashPref", 250);
    prefs->setInt("Gun4", 1);
    ASSERT_TRUE(prefs->backupNow(error)) << error;
}

struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
    bool movedAside;  // the damaged file is kept beside the store
};

const Damage kDamages[] = {
    {"missing", [](const fs::path& f) { fs::remove(f); }, false},
    {"not a database", [](const fs::path& f) { writeFile(f, "garbage\n"); }, true},
    {"zero header",
     [](const fs::path& f) {
         std::string bytes = readFile(f);
         std::fill(bytes.begin(), bytes.begin() + 100, '\0');
         writeFile(f, bytes);
     },
     true},
    {"cut to one page", [](const fs::path& f) { writeFile(f, readFile(f).substr(0, 4096)); }, true},
    {"cut inside the header", [](const fs::path& f) { writeFile(f, readFile(f).substr(0, 50)); },
     true},
    {"garbage pages",
     [](const fs::path& f) {
         std::string bytes = readFile(f);
         for (std::size_t i = 4096; i < bytes.size(); ++i) {
             bytes[i] = static_cast<char>(i * 131);
         }
         writeFile(f, bytes);
     },
     true},
    {"empty file", [](const fs::path& f) { writeFile(f, ""); }, false},
    // SQLite says "unsupported file format", a plain error, for a schema format it does not
    // know: the file's fault, not the disk's, so it is restored like any other damage.
    // SQLite opens such a file but refuses every write to it: a store that would never save.
    {"a header asking for a way of writing no SQLite has",
     [](const fs::path& f) {
         std::string bytes = readFile(f);
         bytes[18] = 3;  // the write version; the read version stays
         writeFile(f, bytes);
     },
     true},
    {"a record longer than SQLite takes",
     [](const fs::path& f) {
         fs::copy_file(fs::path(MP_TEST_SCENES) / "store" / "record_too_big.db", f,
                       fs::copy_options::overwrite_existing);
     },
     true},
    {"a schema format no SQLite reads",
     [](const fs::path& f) {
         std::string bytes = readFile(f);
         bytes.replace(44, 4, std::string("\0\0\0\x09", 4));
         writeFile(f, bytes);
     },
     true},
};

}  // namespace

TEST(PrefsBackup, ADamagedOrMissingStoreComesBackFromTheNewestGoodCopy) {
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        test::TempDir dir;
        const fs::path file = dir / "prefs.db";
        storeWithTwoBackups(file);
        d.apply(file);

        std::size_t since = Log::capturedTotal();
        std::unique_ptr<Prefs> prefs = Prefs::open(file);
        EXPECT_EQ(prefs->getInt("CashPref"), 250);
        EXPECT_EQ(prefs->getInt("Gun4"), 1);
        EXPECT_TRUE(prefs->persistent());
        EXPECT_EQ(prefs->startupNotice().rfind("Your progress was restored from 20", 0), 0u)
            << prefs->startupNotice();
        EXPECT_EQ(filesNamed(dir.path(), ".damaged-"), d.movedAside ? 1 : 0);
        int errors = 0;
        for (const LogLine& line : Log::capturedSince(since)) {
            errors += line.level == LogLevel::Error ? 1 : 0;
            if (line.level == LogLevel::Error) {
                EXPECT_NE(line.text.find("restored 2 values from the backup of"), std::string::npos)
                    << line.text;
            }
        }
        EXPECT_EQ(errors, 1);
        // The restored store is a store like any other: it takes writes and opens cleanly.
        prefs->setInt("CashPref", 300);
        prefs.reset();
        std::unique_ptr<Prefs> again = Prefs::open(file);
        EXPECT_EQ(again->getInt("CashPref"), 300);
        EXPECT_TRUE(again->startupNotice().empty());
    }
}

TEST(PrefsBackup, ADamagedNewestCopyIsSetAsideAndTheOlderOneServes) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    storeWithTwoBackups(file);
    PrefsBackup backup(file);
    const fs::path newer = sequenceOf(backup.slotFile(0)) > sequenceOf(backup.slotFile(1))
                               ? backup.slotFile(0)
                               : backup.slotFile(1);
    std::string bytes = readFile(newer);
    std::fill(bytes.begin() + 4096, bytes.end(), '\x5A');
    writeFile(newer, bytes);
    writeFile(file, "garbage");

    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    EXPECT_EQ(prefs->getInt("CashPref"), 100);
    EXPECT_FALSE(prefs->hasKey("Gun4"));
    EXPECT_NE(prefs->startupNotice().find("restored"), std::string::npos);
    // Both damaged files stay: the store's and the copy's.
    EXPECT_EQ(filesNamed(dir.path(), "prefs.db.damaged-"), 1);
    EXPECT_EQ(filesNamed(dir.path(), ".damaged-"), 2);
}

// A copy that fails SQLite's integrity check is named by what the check says, on one line with
// the file's names escaped: the check's rows come with a banner and line breaks, and quote
// column names as the file spells them.
TEST(PrefsBackup, ACopyFailingItsIntegrityCheckIsNamedOnOneLine) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    storeWithTwoBackups(file);
    PrefsBackup backup(file);
    for (int slot = 0; slot < PrefsBackup::kSlots; ++slot) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(backup.slotFile(slot).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA writable_schema = ON;"
                               "UPDATE sqlite_schema SET sql = 'CREATE TABLE prefs(key TEXT "
                               "PRIMARY KEY, value INTEGER, \"b\xE5"
                               "d\" INTEGER NOT NULL)' "
                               "WHERE name = 'prefs';",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    writeFile(file, "garbage");

    std::string error;
    std::unique_ptr<Prefs> prefs = Prefs::open(file, &error);
    EXPECT_FALSE(prefs->hasKey("CashPref"));
    int copies = 0;
    std::istringstream lines(error);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("the backup") == std::string::npos) {
            continue;
        }
        ++copies;
        EXPECT_NE(line.find("integrity check: "), std::string::npos) << line;
        EXPECT_NE(line.find("NULL value in prefs.b\\xE5d"), std::string::npos) << line;
        EXPECT_EQ(line.find("***"), std::string::npos) << line;
    }
    EXPECT_EQ(copies, PrefsBackup::kSlots);
}

TEST(PrefsBackup, WithNoGoodCopyTheGameStartsFreshAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(const fs::path& store, const PrefsBackup&)> prepare;
    };
    const Case cases[] = {
        {"never backed up",
         [](const fs::path& f, const PrefsBackup&) { Prefs::open(f)->setInt("CashPref", 5); }},
        {"every copy damaged",
         [](const fs::path& f, const PrefsBackup& b) {
             storeWithTwoBackups(f);
             writeFile(b.slotFile(0), "junk");
             writeFile(b.slotFile(1), std::string(8192, '\0'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path file = dir / "prefs.db";
        PrefsBackup backup(file);
        c.prepare(file, backup);
        writeFile(file, "this is not a database");
        std::unique_ptr<Prefs> prefs = Prefs::open(file);
        EXPECT_TRUE(prefs->all().empty());
        EXPECT_EQ(prefs->startupNotice(),
                  "Your saved progress could not be restored, so the game starts fresh (details "
                  "in the log)");
        EXPECT_TRUE(prefs->persistent());
    }
    // A first run is quiet: no store and no copy is nothing to tell.
    test::TempDir dir;
    EXPECT_TRUE(Prefs::open(dir / "prefs.db")->startupNotice().empty());
}

TEST(PrefsBackup, ANewCopyNeverReplacesTheNewestGoodOne) {
    test::TempDir dir;
    const fs::path file = dir / "prefs.db";
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    PrefsBackup look(file);
    std::string error;
    for (int round = 1; round <= 5; ++round) {
        prefs->setInt("CashPref", round);
        ASSERT_TRUE(prefs->backupNow(error)) << error;
        const std::int64_t a = sequenceOf(look.slotFile(0));
        const std::int64_t b = sequenceOf(look.slotFile(1));
        EXPECT_EQ(std::max(a, b), round);
        if (round > 1) {
            EXPECT_EQ(std::min(a, b), round - 1);  // the copy before stays
        }
        EXPECT_FALSE(fs::exists(look.tempFile()));
    }
    // A folder in one slot's place: the other slot carries on, by rename only.
    prefs.reset();
    test::TempDir other;
    const fs::path store = other / "prefs.db";
    PrefsBackup slots(store);
    fs::create_directories(slots.slotFile(1));
    prefs = Prefs::open(store);
    for (int round = 1; round <= 3; ++round) {
        prefs->setInt("CashPref", round);
        ASSERT_TRUE(prefs->backupNow(error)) << error;
        EXPECT_EQ(sequenceOf(slots.slotFile(0)), round);
    }
    EXPECT_TRUE(fs::is_directory(slots.slotFile(1)));
}

TEST(PrefsBackup, TheEngineCopiesOnceAtTheEndOfAFrameThatChangedAValueAndAtACleanExit) {
    test::TempDir dir;
    platform::EngineOptions options;
    options.contentDir = MP_TEST_SCENES;
    options.dataDir = dir.path();
    options.logToFile = false;
    PrefsBackup look(dir / "prefs.db");
    auto newest = [&] {
        return std::max(sequenceOf(look.slotFile(0)), sequenceOf(look.slotFile(1)));
    };
    {
        test::TestEngine registered;  // registers the types, then goes
    }
    {
        Engine engine(options);
        engine.step();
        EXPECT_EQ(newest(), -1);  // nothing changed: no copy
        engine.prefs().setInt("CashPref", 100);
        engine.prefs().setInt("LevelOpen", 2);
        engine.step();
        EXPECT_EQ(newest(), 1);  // one copy for the frame's two writes
        engine.prefs().setInt("CashPref", 100);
        engine.step();
        EXPECT_EQ(newest(), 1);  // the same value again changes nothing
        engine.prefs().setInt("CashPref", 200);
    }
    EXPECT_EQ(newest(), 2);  // the clean exit took the last change along
    writeFile(dir / "prefs.db", "broken");
    Engine engine(options);
    EXPECT_EQ(engine.prefs().getInt("CashPref"), 200);
    ASSERT_EQ(engine.notices().size(), 1u);
    EXPECT_EQ(engine.notices()[0].rfind("Your progress was restored from ", 0), 0u);
}

TEST(PrefsBackup, TheRestoreNoticeIsOnScreenForAFewSecondsOverAnySceneAndScriptsSeeIt) {
    test::TempDir data;
    storeWithTwoBackups(data / "prefs.db");
    writeFile(data / "prefs.db", "broken");
    platform::EngineOptions options;
    options.contentDir = MP_TEST_SCENES;
    options.dataDir = data.path();
    options.logToFile = false;
    { test::TestEngine registered; }
    Engine engine(options);
    installPlatformModules(engine);
    std::string error;
    ASSERT_TRUE(engine.scenes().loadNow("plain", error)) << error;
    UiModule* ui = engine.module<UiModule>();
    engine.step();
    ASSERT_EQ(ui->notice().rfind("Your progress was restored from ", 0), 0u) << ui->notice();
    bool drawn = false;
    for (const GuiItem& item : ui->lastGui().items()) {
        drawn = drawn || (item.kind == GuiItemKind::Label && item.label == ui->notice());
    }
    EXPECT_TRUE(drawn);
    engine.time().setTimeScale(0);  // paused play still counts the notice down
    engine.runFor(NoticeBoard::kSeconds - 0.5);
    EXPECT_FALSE(ui->notice().empty());
    engine.runFor(1.0);
    EXPECT_TRUE(ui->notice().empty());
    engine.time().setTimeScale(1);

    std::ostringstream out;
    ScriptRunner runner(engine, out);
    installScriptCommands(engine, runner);
    EXPECT_EQ(runner.runText("expect notice \"Your progress was restored from\"\n", "s.txt"), 0)
        << out.str();
    EXPECT_EQ(runner.runText("expect notice \"starts fresh\"\n", "s.txt"), 1);
}

}  // namespace platform
