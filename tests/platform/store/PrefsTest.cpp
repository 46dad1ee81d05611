/*
 * Exercises the Prefs key-to-int store on real files in temporary folders: plain reads and writes,
 * damaged files, places that cannot be written, killed writers and two processes at once. Results
 * are checked from three sides: through Prefs itself, through a separate SQLite connection or the
 * raw bytes, and through the captured log. The log is shared by the whole process, so a test takes
 * Log::capturedTotal() before it acts and looks just at the lines after that mark. Tests that
 * check persistence close the store first, by scope or reset(), and then reopen the file or query
 * it directly.
 */
#include "platform/store/Prefs.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "helpers/TestEngine.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

using TempDir = test::TempDir;

// A file that cannot be opened reads as an empty string, so a missing copy shows up in sameBytes
// as holding 0 bytes. Binary mode keeps the bytes unchanged.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Damaged files are binary and can be large: compare them without printing them.
::testing::AssertionResult sameBytes(const fs::path& path, const std::string& expected) {
    std::string actual = readFile(path);
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << path << " holds " << actual.size() << " bytes that differ from the "
           << expected.size() << " expected";
}

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed before
// the function returns and the next open sees the bytes.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// `total` is a mark taken from Log::capturedTotal() before the step under test. Lines of other
// levels are dropped, so a test can count errors without being upset by warnings.
std::vector<std::string> linesSince(std::size_t total, LogLevel level) {
    std::vector<std::string> lines;
    for (const LogLine& line : Log::capturedSince(total)) {
        if (line.level == level) {
            lines.push_back(line.text);
        }
    }
    return lines;
}

// Matches a whole file name: the stamp, then an optional number such as -2 for a name already
// taken. regex_match needs the full name to fit, so a copy's -wal and -shm companions are not
// counted as copies.
std::vector<fs::path> movedAsideCopies(const fs::path& folder) {
    static const std::regex name(R"(prefs\.db\.damaged-[0-9]{8}-[0-9]{6}(-[0-9]+)?)");
    std::vector<fs::path> copies;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (std::regex_match(entry.path().filename().string(), name)) {
            copies.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting gives the callers a stable order.
    std::sort(copies.begin(), copies.end());
    return copies;
}

// Runs SQL on the file behind the store's back, as a tool (or a damaged disk) would.
void rawExec(const fs::path& file, const char* sql) {
    // sqlite3_open creates a missing file, which the cases that start from a bare CREATE TABLE
    // rely on. A failed ASSERT leaves just this helper, not the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(code, SQLITE_OK) << (message != nullptr ? message : "");
    // The message stays null when the SQL succeeds, and sqlite3_free accepts null.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Returns the first column of the first row as text, so numbers compare as strings ("7"). A failed
// open, a bad statement or an empty result gives "". The selected value must not be NULL.
std::string rawText(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open(file.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    // SQLite hands out a handle even when the open fails, so the close sits outside the success
    // branch.
    sqlite3_close(db);
    return result;
}

// Key progress/level-i holds i. The store is closed on return, so callers may read or damage the
// file straight away.
void makeStore(const fs::path& file, int keys) {
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    for (int i = 0; i < keys; ++i) {
        prefs->setInt("progress/level-" + std::to_string(i), i);
    }
}

// A store spanning dozens of pages, filled in one transaction to keep the test quick.
void makeBigStore(const fs::path& file) {
    // One key through Prefs gives the file the store's own schema. The raw insert then adds levels
    // 1 to 3000, which cannot clash with level 0, for 3001 rows in all. It names no columns, so it
    // depends on the table being key, then value.
    makeStore(file, 1);
    rawExec(file,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
            "INSERT INTO prefs SELECT 'progress/level-' || i, i FROM n;");
}

TEST(PrefsTest, MissingKeyReadsTheFallback) {
    TempDir dir;
    std::string error;
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db", &error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(prefs->persistent());
    EXPECT_EQ(prefs->getInt("never-written"), 0);
    EXPECT_EQ(prefs->getInt("never-written", 42), 42);
    EXPECT_EQ(prefs->getInt("never-written", -7), -7);
    EXPECT_FALSE(prefs->hasKey("never-written"));

    // A stored 0 is a value, not a missing key.
    prefs->setInt("zero", 0);
    EXPECT_TRUE(prefs->hasKey("zero"));
    EXPECT_EQ(prefs->getInt("zero", 42), 0);

    prefs->deleteKey("zero");
    // Deleting a key that does not exist must pass quietly.
    prefs->deleteKey("was-never-there");
    EXPECT_FALSE(prefs->hasKey("zero"));
    EXPECT_EQ(prefs->getInt("zero", 42), 42);
}

TEST(PrefsTest, ValuesSurviveReopen) {
    TempDir dir;
    const std::vector<std::pair<std::string, int>> values = {
        {"min", INT_MIN}, {"max", INT_MAX}, {"minus-one", -1},     {"zero", 0},
        {"one", 1},       {"big", 1 << 30}, {"negative", -123456}, {"overwritten", 5},
    };
    {
        std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
        // The list below writes 5 over this 99, so the reopened store must show that the later
        // write won.
        prefs->setInt("overwritten", 99);
        prefs->setInt("deleted", 3);
        for (const auto& [key, value] : values) {
            prefs->setInt(key, value);
        }
        prefs->deleteKey("deleted");
    }
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
    for (const auto& [key, value] : values) {
        // 777 is none of the stored values, so a lost key cannot pass as a match. The default
        // fallback of 0 would hide the loss of "zero".
        EXPECT_EQ(prefs->getInt(key, 777), value) << key;
    }
    EXPECT_FALSE(prefs->hasKey("deleted"));

    // all() returns its pairs in key order while the list above is in no order, so the expected
    // pairs are sorted first.
    std::vector<std::pair<std::string, int>> expected = values;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(prefs->all(), expected);
}

// Both settings are kept in the database file itself, which is why a separate connection can read
// them after the store has closed.
TEST(PrefsTest, StoreUsesWalAndAFormatVersion) {
    TempDir dir;
    makeStore(dir / "prefs.db", 1);
    EXPECT_EQ(rawText(dir / "prefs.db", "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(rawText(dir / "prefs.db", "PRAGMA user_version"),
              std::to_string(Prefs::kFormatVersion));
}

// Keys must come back byte for byte, whatever they hold. Some differ in a single respect: "Key"
// and "key" in case, "key " in a trailing space. The two with a NUL inside are built with explicit
// lengths; cut at the NUL, both would become "nul" and merge.
TEST(PrefsTest, KeysAreBoundNotSpliced) {
    TempDir dir;
    const std::vector<std::string> keys = {
        "",
        "it's",
        "\"double\"",
        "'); DROP TABLE prefs; --",
        "x' OR '1'='1",
        "a'; DELETE FROM prefs WHERE '1'='1",
        "?1",
        ":value",
        "%s%n%d",
        "back\\slash",
        "semi;colon",
        "new\nline",
        std::string("nul\0inside", 10),
        std::string("nul\0other", 9),
        "Ключ",
        "カギ",
        "\xF0\x9F\x8F\x8D motorbike",
        "Key",
        "key",
        "key ",
        std::string(5000, 'k'),
    };
    {
        std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Each key gets its own value, index + 100, so swapped or merged keys show up. No
            // value is 0, the fallback getInt uses by default, so a missing key shows up too.
            prefs->setInt(keys[i], static_cast<int>(i) + 100);
        }
    }
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(prefs->getInt(keys[i]), static_cast<int>(i) + 100) << "key #" << i;
    }
    EXPECT_EQ(prefs->all().size(), keys.size());
    // Counting on a separate connection proves that the rows reached the file and that no key ran
    // as SQL and dropped or emptied the table.
    EXPECT_EQ(rawText(dir / "prefs.db", "SELECT count(*) FROM prefs"), std::to_string(keys.size()));
    // "it's" has index 1, hence 101. The doubled quote is SQL's own way to write one quote inside
    // a string.
    EXPECT_EQ(rawText(dir / "prefs.db", "SELECT value FROM prefs WHERE key = 'it''s'"), "101");
}

TEST(PrefsTest, DeleteAllEmptiesTheFile) {
    TempDir dir;
    makeStore(dir / "prefs.db", 20);
    {
        std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
        EXPECT_EQ(prefs->all().size(), 20u);
        prefs->deleteAll();
        EXPECT_TRUE(prefs->all().empty());
        // A write after deleteAll() must still land. Finding this one pair after the reopen shows
        // that the 20 old rows left the file and not just the memory.
        prefs->setInt("after", 1);
    }
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db");
    EXPECT_EQ(prefs->all(), (std::vector<std::pair<std::string, int>>{{"after", 1}}));
}

TEST(PrefsTest, InMemoryStoreWorksAndLogsNothing) {
    // Taken before the store opens, so the opening is covered too. A store that was asked to be in
    // memory is not a failure, unlike one that falls back to memory because its path is unusable.
    std::size_t since = Log::capturedTotal();
    std::unique_ptr<Prefs> prefs = Prefs::openInMemory();
    EXPECT_FALSE(prefs->persistent());
    prefs->setInt("a", 1);
    prefs->setInt("b", 2);
    prefs->deleteKey("a");
    EXPECT_EQ(prefs->all(), (std::vector<std::pair<std::string, int>>{{"b", 2}}));
    prefs->deleteAll();
    EXPECT_FALSE(prefs->hasKey("b"));
    EXPECT_TRUE(Log::capturedSince(since).empty());
}

// Values a hand edit can leave that are not 32-bit integers: they must not take the rest of
// the store down with them, and must not vanish from the file either.
TEST(PrefsTest, RowsThatAreNotIntegersReadAsMissingAndStayInTheFile) {
    TempDir dir;
    makeStore(dir / "prefs.db", 3);
    // SQLite accepts these although the store holds ints: a text, a number above INT_MAX
    // (2147483647) and a fraction.
    rawExec(dir / "prefs.db",
            "INSERT INTO prefs VALUES('text', 'abc');"
            "INSERT INTO prefs VALUES('huge', 5000000000);"
            "INSERT INTO prefs VALUES('real', 2.5);");

    std::size_t since = Log::capturedTotal();
    std::string error;
    std::unique_ptr<Prefs> prefs = Prefs::open(dir / "prefs.db", &error);
    std::vector<std::string> errors = linesSince(since, LogLevel::Error);
    // Three bad rows give one line with a count, not a line each.
    ASSERT_EQ(errors.size(), 1u);
    // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
    // test.
    EXPECT_EQ(errors[0].rfind("PREFS: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("3 entries"), std::string::npos) << errors[0];
    EXPECT_EQ(error, errors[0]);
    EXPECT_TRUE(prefs->persistent());

    EXPECT_EQ(prefs->getInt("progress/level-2"), 2);
    EXPECT_EQ(prefs->getInt("text", -1), -1);
    EXPECT_EQ(prefs->getInt("huge", -1), -1);
    EXPECT_FALSE(prefs->hasKey("real"));
    // The three progress keys from makeStore; the odd rows are left out of all().
    EXPECT_EQ(prefs->all().size(), 3u);
    prefs->setInt("progress/level-9", 9);
    prefs.reset();

    EXPECT_EQ(rawText(dir / "prefs.db", "SELECT value FROM prefs WHERE key = 'huge'"),
              "5000000000");
    // 3 rows from makeStore, 3 odd ones and level-9 make 7, so neither opening nor writing removed
    // the rows that could not be read.
    EXPECT_EQ(rawText(dir / "prefs.db", "SELECT count(*) FROM prefs"), "7");
}

// Each case leaves a file that must not be used as a store. The store must move it aside
// byte for byte, say so once, and carry on with a new empty store.
TEST(PrefsTest, DamagedFileIsMovedAsideAndANewStoreStarts) {
    struct Case {
        const char* name;
        // Receives a path in an empty folder where nothing exists yet, and must leave the damaged
        // file there.
        std::function<void(const fs::path&)> damage;
    };
    const Case cases[] = {
        {"text file", [](const fs::path& f) { writeFile(f, "this is not a database\n"); }},
        {"random bytes",
         [](const fs::path& f) {
             // A fixed seed gives the same bytes on each run, so a failure can be repeated.
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes) {
                 c = static_cast<char>(random());
             }
             writeFile(f, bytes);
         }},
        {"broken header",
         [](const fs::path& f) {
             makeStore(f, 10);
             std::string bytes = readFile(f);
             bytes.replace(0, 16, "SQLite format 9");
             writeFile(f, bytes);
         }},
        {"damaged pages",
         [](const fs::path& f) {
             makeBigStore(f);
             // SQLite folds the WAL into the main file when the last connection closes, so these
             // bytes hold the whole store.
             std::string bytes = readFile(f);
             ASSERT_GT(bytes.size(), 6u * 4096);
             // Overwrites bytes 8192 to 12287, the third page of 4096. The header and first page
             // stay intact, so the damage does not show at the start of the file. The size check
             // above makes sure that this page exists and is not the last.
             std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\xAB');
             writeFile(f, bytes);
         }},
        {"truncated",
         [](const fs::path& f) {
             makeBigStore(f);
             std::string bytes = readFile(f);
             // The first half keeps a valid header that still describes the full-length file.
             writeFile(f, bytes.substr(0, bytes.size() / 2));
         }},
        {"prefs table of the wrong shape",
         [](const fs::path& f) { rawExec(f, "CREATE TABLE prefs(key TEXT, value TEXT, x INT);"); }},
        {"prefs value may be null",
         [](const fs::path& f) {
             rawExec(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);");
         }},
        {"a schema format no SQLite reads",
         [](const fs::path& f) {
             makeStore(f, 10);
             std::string bytes = readFile(f);
             // Bytes 44 to 47 of the header hold the schema format as a big-endian number. SQLite
             // knows formats up to 4, and this writes 9. The explicit length is needed because the
             // text begins with NULs.
             bytes.replace(44, 4, std::string("\0\0\0\x09", 4));
             writeFile(f, bytes);
         }},
        {"a header asking for a way of writing no SQLite has",
         [](const fs::path& f) {
             makeStore(f, 10);
             std::string bytes = readFile(f);
             // With an unknown write version but a known read version, SQLite treats the file as
             // read-only. Checking that it can be read would not be enough to notice this case.
             bytes[18] = 3;  // the write version; the read version stays
             writeFile(f, bytes);
         }},
        // A damaged record claims a length past SQLite's limit ("string or blob too big").
        {"a record longer than SQLite takes",
         [](const fs::path& f) {
             fs::copy_file(fs::path(MP_TEST_SCENES) / "store" / "record_too_big.db", f);
         }},
        {"someone else's database",
         [](const fs::path& f) { rawExec(f, "CREATE TABLE scores(name TEXT, points INT);"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.damage(file);
        // Taken before the open, because opening moves the file away and puts a new store at its
        // path.
        const std::string damaged = readFile(file);

        std::size_t since = Log::capturedTotal();
        std::string error;
        std::unique_ptr<Prefs> prefs = Prefs::open(file, &error);

        std::vector<fs::path> copies = movedAsideCopies(dir.path());
        // Must stop the case on failure, since copies[0] is used below.
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(sameBytes(copies[0], damaged));

        std::vector<std::string> errors = linesSince(since, LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("PREFS: ", 0), 0u) << errors[0];
        EXPECT_NE(errors[0].find("damaged"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(copies[0].string()), std::string::npos) << errors[0];
        EXPECT_EQ(error, errors[0]);

        EXPECT_TRUE(prefs->persistent());
        EXPECT_TRUE(prefs->all().empty());
        prefs->setInt("fresh", 1);
        prefs.reset();
        // Reads through a second open, which shows that the new store lives at the original path
        // and was saved there.
        EXPECT_EQ(Prefs::open(file)->getInt("fresh"), 1);
        // Compared again because writing to the new store and reopening it must not touch the copy
        // either.
        EXPECT_TRUE(sameBytes(copies[0], damaged));
    }
}

// SQLite's reasons quote names from the damaged file: the line shows their bytes escaped.
TEST(PrefsTest, ADamagedFilesNamesAreQuotedEscaped) {
    struct Case {
        // Byte 0x91 alone is not valid UTF-8. `says` holds the escaped form: a backslash, x, 9 and
        // 1 as four plain characters. In the second case the rewritten schema row no longer
        // parses, so SQLite reports it by name at the next open.
        const char* sql;
        const char* says;
    } cases[] = {
        {"CREATE TABLE \"sc\x91ores\"(name TEXT);", "only sc\\x91ores"},
        {"CREATE TABLE t(x INT); PRAGMA writable_schema = ON;"
         "UPDATE sqlite_schema SET name = 'prefs\x91', sql = 'CREATE TABLE' WHERE name = 't';",
         "malformed database schema (prefs\\x91)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        rawExec(file, c.sql);
        std::string error;
        std::unique_ptr<Prefs> prefs = Prefs::open(file, &error);
        EXPECT_TRUE(prefs->persistent());
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Finding the escaped form is not enough: the raw byte must not appear anywhere else in
        // the line.
        EXPECT_EQ(error.find('\x91'), std::string::npos) << error;
        EXPECT_EQ(movedAsideCopies(dir.path()).size(), 1u);
    }
}

TEST(PrefsTest, DamagedFileTakesItsSideFilesAlong) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    writeFile(file, "not a database, with company");
    // SQLite pairs a WAL with its database by name. Left behind, this file would sit next to the
    // new store as if it belonged to it; moved under the copy's name plus -wal, it stays with its
    // own database.
    writeFile(dir / "prefs.db-wal", "old wal bytes");
    writeFile(dir / "prefs.db-shm", "old shm bytes");

    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    std::vector<fs::path> copies = movedAsideCopies(dir.path());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(sameBytes(copies[0], "not a database, with company"));
    EXPECT_TRUE(sameBytes(copies[0].string() + "-wal", "old wal bytes"));
    // The -shm file is SQLite's scratch index, rebuilt from the WAL at every open, so its bytes
    // carry nothing; what matters is that it went along and no new store uses it.
    EXPECT_TRUE(fs::exists(copies[0].string() + "-shm"));
    EXPECT_TRUE(prefs->persistent());
    EXPECT_TRUE(prefs->all().empty());
}

TEST(PrefsTest, SecondDamagedFileKeepsTheFirstCopy) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    const std::string firstDamage = "first damaged file";
    const std::string secondDamage = "second damaged file, a bit longer";

    writeFile(file, firstDamage);
    // The temporary store closes at the end of this statement, so the new file is no longer in use
    // when it is overwritten with the second damage.
    Prefs::open(file)->setInt("lost", 1);
    // The same second as the first one, so the copy needs a new name rather than the stamp.
    writeFile(file, secondDamage);
    Prefs::open(file);

    std::vector<fs::path> copies = movedAsideCopies(dir.path());
    ASSERT_EQ(copies.size(), 2u);
    std::vector<std::string> contents = {readFile(copies[0]), readFile(copies[1])};
    // Sorted by content, so the check does not depend on which copy got which name. "first..."
    // sorts before "second...".
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{firstDamage, secondDamage}));
}

// Where the store cannot live, the game still runs: values live in memory for the run.
TEST(PrefsTest, UnusableLocationKeepsValuesInMemory) {
    struct Case {
        const char* name;
        std::function<fs::path(const TempDir&)> prepare;  // returns the store path
    };
    const Case cases[] = {
        {"folder below a regular file",
         [](const TempDir& dir) {
             writeFile(dir / "a-file", "x");
             return dir / "a-file" / "prefs.db";
         }},
        {"store path is a folder",
         [](const TempDir& dir) {
             fs::create_directory(dir / "prefs.db");
             // The folder holds something so that the last check means more: a folder in the
             // store's place must stay where it is and not be moved aside like a damaged file.
             writeFile(dir.path() / "prefs.db" / "inside", "kept");
             return dir / "prefs.db";
         }},
        {"missing folder", [](const TempDir& dir) { return dir / "gone" / "prefs.db"; }},
        {"a folder name, no file name", [](const TempDir& dir) { return dir.path() / ""; }},
        {"no name at all", [](const TempDir&) { return fs::path(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = c.prepare(dir);

        std::size_t since = Log::capturedTotal();
        std::string error;
        std::unique_ptr<Prefs> prefs = Prefs::open(file, &error);
        std::vector<std::string> errors = linesSince(since, LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("PREFS: cannot open the store " + file.string(), 0), 0u)
            << errors[0];
        EXPECT_EQ(error, errors[0]);
        EXPECT_EQ(linesSince(since, LogLevel::Warning).size(), 1u);

        EXPECT_FALSE(prefs->persistent());
        prefs->setInt("score", 12);
        prefs->setInt("other", 3);
        prefs->deleteKey("other");
        EXPECT_EQ(prefs->getInt("score"), 12);
        EXPECT_FALSE(prefs->hasKey("other"));
        // Still counted from before the open: the failed open was reported once, and the later
        // writes and the delete must add no further error.
        EXPECT_EQ(linesSince(since, LogLevel::Error).size(), 1u);
        EXPECT_TRUE(movedAsideCopies(dir.path()).empty());
    }
}

// Mode bits only stop a user without CAP_DAC_OVERRIDE; as root the cases above cover this.
TEST(PrefsTest, ReadOnlyLocationKeepsValuesInMemory) {
    {
        // Tries the real operation instead of checking the user id: if a file can be created in a
        // folder of mode 0500, mode bits do not bind this user and the cases below would prove
        // nothing.
        TempDir probeDir;
        fs::permissions(probeDir.path(), fs::perms(0500), fs::perm_options::replace);
        const fs::path probe = probeDir / "probe";
        int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            GTEST_SKIP() << "this user writes through mode bits (root?), so they stop nothing";
        }
    }
    struct Case {
        const char* name;
        bool existingStore;
        fs::perms folderMode;
        // Applied just when a store exists, so the first case's value has no effect.
        fs::perms fileMode;
    };
    const Case cases[] = {
        {"read-only folder, no store yet", false, fs::perms(0500), fs::perms(0600)},
        {"read-only folder holding a store", true, fs::perms(0500), fs::perms(0600)},
        {"read-only store file", true, fs::perms(0700), fs::perms(0400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        if (c.existingStore) {
            // The temporary store is closed here, so the value is in the file before the modes
            // change.
            Prefs::open(file)->setInt("saved", 5);
            fs::permissions(file, c.fileMode, fs::perm_options::replace);
        }
        fs::permissions(dir.path(), c.folderMode, fs::perm_options::replace);

        std::size_t since = Log::capturedTotal();
        std::unique_ptr<Prefs> prefs = Prefs::open(file);
        std::vector<std::string> errors = linesSince(since, LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].rfind("PREFS: cannot open the store " + file.string(), 0), 0u)
            << errors[0];
        EXPECT_FALSE(prefs->persistent());
        // What the store already held is read, so the player keeps their progress this run.
        EXPECT_EQ(prefs->getInt("saved", -1), c.existingStore ? 5 : -1);
        prefs->setInt("score", 12);
        EXPECT_EQ(prefs->getInt("score"), 12);
        // Closed while the location still refuses writes, so the reopen below reads the file as
        // this run left it.
        prefs.reset();

        // Write access to the folder is needed again for SQLite's side files and for removing the
        // folder's contents.
        fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::replace);
        if (c.existingStore) {
            fs::permissions(file, fs::perms(0600), fs::perm_options::replace);
            std::unique_ptr<Prefs> reopened = Prefs::open(file);
            EXPECT_EQ(reopened->getInt("saved"), 5) << "the unwritable store was left intact";
        }
    }
}

// Another process holding the write lock past the busy timeout stands in for a disk that
// refuses writes: it works as root, unlike a read-only mode.
TEST(PrefsTest, RefusedWriteStaysInMemoryAndIsSavedLater) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    prefs->setInt("before", 1);

    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and
    // block nothing yet. In WAL mode others can still read.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    std::size_t since = Log::capturedTotal();
    prefs->setInt("during", 2);
    // A refused delete has to be remembered as well as a refused write, or "before" would return
    // from the file after the reopen.
    prefs->deleteKey("before");
    EXPECT_EQ(prefs->getInt("during"), 2);
    EXPECT_FALSE(prefs->hasKey("before"));
    std::vector<std::string> errors = linesSince(since, LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u) << "one line per outage, not one per write";
    EXPECT_EQ(errors[0].rfind("PREFS: cannot save to " + file.string(), 0), 0u) << errors[0];

    ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);

    // The first write after the lock is gone must also carry what was refused earlier: the value
    // of "during" and the removal of "before".
    prefs->setInt("after", 3);
    EXPECT_TRUE(Log::contains("PREFS: saving to", since));
    // Closed explicitly, because the assignment below would open the new store before destroying
    // the old one.
    prefs.reset();

    prefs = Prefs::open(file);
    EXPECT_EQ(prefs->all(),
              (std::vector<std::pair<std::string, int>>{{"after", 3}, {"during", 2}}));
}

// Writes in a child process until it is killed: each value under its own key, then the counter,
// then the acknowledgement. Exits only on a failure, with a code saying which.
[[noreturn]] void writeUntilKilled(const fs::path& file, int ackFd) {
    Log::setEcho(false);
    // Any line logged after this mark, of whatever level, counts as a failure in the child.
    const std::size_t linesBefore = Log::capturedTotal();
    std::unique_ptr<Prefs> prefs = Prefs::open(file);
    // The child leaves through _exit, which skips the exit handlers and buffered output it
    // inherited from the test process at the fork.
    if (!prefs->persistent() || Log::capturedTotal() != linesBefore) {
        ::_exit(2);
    }
    // Resumes after the last stored counter; an empty store gives -1 + 1 = 0.
    for (int value = prefs->getInt("counter", -1) + 1; value < INT_MAX; ++value) {
        // The value goes in before the counter, so a stored counter N implies that ack/N is
        // stored. A kill between the two leaves ack/N with counter N - 1, and the next round
        // simply writes N again.
        prefs->setInt("ack/" + std::to_string(value), value);
        prefs->setInt("counter", value);
        if (Log::capturedTotal() != linesBefore) {
            ::_exit(3);  // a write failed and was only kept in memory
        }
        // Sent after both writes, so an acknowledgement promises that they are stored. A pipe
        // write this small is atomic, so the reader never meets half a number.
        if (::write(ackFd, &value, sizeof value) != sizeof value) {
            ::_exit(4);
        }
    }
    ::_exit(5);
}

// Reads one acknowledged value; false at the end of the stream or after 20 s of silence.
bool readAck(int fd, int& value) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 20000) <= 0) {
        return false;
    }
    // When the writer is gone, poll reports the hang-up and read returns 0, which ends the stream
    // as false.
    return ::read(fd, &value, sizeof value) == sizeof value;
}

TEST(PrefsTest, AcknowledgedWritesSurviveSigkill) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    struct Round {
        int acksBeforeKill;  // 0: kill while the child is still opening the store
        int extraDelayUs;    // lands the kill at another point inside a write
    };
    const Round rounds[] = {{0, 300}, {1, 0}, {40, 130}, {400, 0}, {1500, 70}, {2500, 210}};
    int stored = -1;  // the counter the store held after the last round
    for (const Round& round : rounds) {
        SCOPED_TRACE("kill after " + std::to_string(round.acksBeforeKill) + " writes");
        // fds[0] is for reading, fds[1] for writing. The parent has to close its own write end
        // after the fork, or the pipe would never report its end and the draining loop would sit
        // out the 20 s timeout.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        // No store is open here: the one from the previous round was destroyed with its loop pass.
        // An SQLite connection must not be carried across a fork.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            writeUntilKilled(file, fds[1]);
        }
        ::close(fds[1]);

        // The child resumes at stored + 1, so the first number expected is acked + 1; in the first
        // round that is 0.
        int acked = stored;
        int value = 0;
        for (int i = 0; i < round.acksBeforeKill && readAck(fds[0], value); ++i) {
            EXPECT_EQ(value, acked + 1);
            acked = value;
        }
        ::usleep(static_cast<useconds_t>(round.extraDelayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Values written to the pipe before the kill were acknowledged too.
        while (readAck(fds[0], value)) {
            EXPECT_EQ(value, acked + 1);
            acked = value;
        }
        ::close(fds[0]);
        // Rules out a writer that gave up by itself, whose exit code tells which step failed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself, exit code " << WEXITSTATUS(status);

        std::size_t since = Log::capturedTotal();
        std::string error;
        std::unique_ptr<Prefs> prefs = Prefs::open(file, &error);
        // A killed writer leaves a store that is merely unfinished: it must open without an error
        // and without being taken for damaged.
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_TRUE(prefs->persistent());
        EXPECT_TRUE(linesSince(since, LogLevel::Error).empty());
        int counter = prefs->getInt("counter", -1);
        EXPECT_GE(counter, acked);
        // Example: killed after counter 41 was stored but before 41 was sent, the store holds 41
        // while acked is 40.
        EXPECT_LE(counter, acked + 1) << "only the write in flight may be ahead of the acks";
        // Checks every key since the first round, so a later kill must not lose what earlier
        // rounds saved.
        for (int i = 0; i <= acked; ++i) {
            ASSERT_EQ(prefs->getInt("ack/" + std::to_string(i), -1), i);
        }
        stored = counter;
    }
    // The rounds ask for 4441 acknowledgements in total, so a much lower counter means that some
    // of them ended early.
    EXPECT_GT(stored, 2500);
    EXPECT_TRUE(movedAsideCopies(dir.path()).empty());
}

// Both processes open the store while it does not exist yet, the hardest moment: each may hold
// a lock the other needs. Several rounds, because the overlap differs each time.
TEST(PrefsTest, TwoProcessesShareOneFile) {
    constexpr int kWrites = 200;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        // True when the store was persistent and nothing was logged from the open to the last
        // write, so a lock wait that ended in a refused write counts as a failure. The prefix
        // keeps the two writers' keys apart.
        auto writeMany = [&](const std::string& prefix) {
            std::size_t since = Log::capturedTotal();
            std::unique_ptr<Prefs> prefs = Prefs::open(file);
            for (int i = 0; i < kWrites; ++i) {
                prefs->setInt(prefix + std::to_string(i), i);
            }
            return prefs->persistent() && Log::capturedTotal() == since;
        };

        // Forked before either side opens the store, so both race to create it and neither
        // inherits a connection.
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Log::setEcho(false);
            ::_exit(writeMany("child/") ? 0 : 1);
        }
        bool parentOk = writeMany("parent/");
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked after waitpid, so the child is collected whatever the parent's result was.
        EXPECT_TRUE(parentOk);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);

        std::unique_ptr<Prefs> prefs = Prefs::open(file);
        // 200 keys from each side make 400; a lower count means that one process overwrote or lost
        // the other's rows.
        EXPECT_EQ(prefs->all().size(), 2u * kWrites);
        EXPECT_EQ(prefs->getInt("child/" + std::to_string(kWrites - 1)), kWrites - 1);
        EXPECT_EQ(prefs->getInt("parent/" + std::to_string(kWrites - 1)), kWrites - 1);
    }
}

}  // namespace
}  // namespace platform
