// Moving a damaged file aside, which both SQLite stores rely on: the name the copy gets when
// earlier copies, their side files or stray links hold the obvious ones, and that nothing that
// is already there is ever replaced.
#include "platform/store/SqliteFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Outcome = SqliteFile::MovedAside::Outcome;

// Fixed, so that the test can hold the names the copy would otherwise get.
const std::string kStamp = "20240501-123456";
// The plain name of a copy, here store.db.damaged-20240501-123456. It is built from kStamp, so it
// has to stay below it: the two strings are initialised in the order they are written.
const std::string kBase = "store.db.damaged-" + kStamp;

// A file that is missing or cannot be opened reads as an empty string, so comparing the result
// with non-empty text also proves that the file is there.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the caller goes on.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The names of earlier copies up to the counter `last`.
std::vector<std::string> copiesUpTo(int last) {
    // The first copy carries no number and the counter starts at 2, so copiesUpTo(3) gives the
    // plain name, "-2" and "-3": as many names as `last` says.
    std::vector<std::string> names = {kBase};
    for (int n = 2; n <= last; ++n) {
        names.push_back(kBase + "-" + std::to_string(n));
    }
    return names;
}

// Counts direct entries only. A dangling link counts too, since the iterator lists names without
// following them.
std::size_t entriesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(SqliteFileTest, MoveAsideTakesTheFirstNameThatNothingHolds) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // already beside the store
        std::vector<std::string> links;  // dangling symbolic links beside the store
        std::string expected;            // the copy's name
    };
    // A name counts as held when a file, a link or just one side file has it. In the case with
    // copies up to 3, the plain name and "-2" are files and "-3" has only a journal, so the copy
    // becomes "-4". The counter takes the first gap rather than following the highest number: with
    // the plain name and "-3" held, "-2" is used.
    const Case cases[] = {
        {"nothing in the way", {}, {}, kBase},
        {"an earlier copy", {kBase}, {}, kBase + "-2"},
        {"only the side file of an earlier copy", {kBase + "-shm"}, {}, kBase + "-2"},
        {"a dangling link", {}, {kBase}, kBase + "-2"},
        {"copies up to 3, the third only a journal",
         {kBase, kBase + "-2", kBase + "-3-journal"},
         {kBase + "-2-wal"},
         kBase + "-4"},
        {"a gap in the counter", {kBase, kBase + "-3"}, {}, kBase + "-2"},
        {"every name but the last", copiesUpTo(998), {}, kBase + "-999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.path() / "store.db";
        writeFile(file, "damaged bytes");
        writeFile(dir.path() / "store.db-wal", "wal bytes");
        writeFile(dir.path() / "store.db-journal", "journal bytes");
        for (const std::string& name : c.files) {
            writeFile(dir.path() / name, "earlier " + name);
        }
        for (const std::string& name : c.links) {
            // The link's target is never created, so fs::exists reports false for the link
            // although its name is occupied.
            fs::create_symlink(dir.path() / "nowhere", dir.path() / name);
        }

        const SqliteFile::MovedAside moved = SqliteFile::moveAside(file, kStamp);
        // Stops here on failure, because the checks below read files through the target.
        ASSERT_EQ(moved.outcome, Outcome::Moved) << moved.why();
        EXPECT_EQ(moved.target, dir.path() / c.expected);
        EXPECT_EQ(readFile(moved.target), "damaged bytes");
        EXPECT_EQ(readFile(moved.target.string() + "-wal"), "wal bytes");
        EXPECT_EQ(readFile(moved.target.string() + "-journal"), "journal bytes");
        EXPECT_FALSE(fs::exists(moved.target.string() + "-shm")) << "it had none";
        // The empty suffix stands for the store itself, so this covers the main file and its three
        // side files.
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(fs::exists(file.string() + suffix)) << suffix;
        }
        // Each earlier file was filled with its own name, so a replaced or exchanged file shows up
        // here.
        for (const std::string& name : c.files) {
            EXPECT_EQ(readFile(dir.path() / name), "earlier " + name) << "never replaced";
        }
        // is_symlink looks at the link itself, where exists would follow it to nothing and fail.
        for (const std::string& name : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
        }
    }
}

TEST(SqliteFileTest, MoveAsideThatCannotMoveLeavesEverythingAsItWas) {
    struct Case {
        const char* name;
        bool fileThere;
        bool everyNameTaken;
        Outcome expected;
        // The missing-file reason is compared with strerror's own text, because that wording
        // depends on the system.
        std::string why;
    };
    const Case cases[] = {
        {"every name for the copy taken", true, true, Outcome::NoFreeName,
         "every name for the copy is taken"},
        // Two game processes found the file damaged at once and the other one moved it first.
        {"the file already gone", false, false, Outcome::FileStayed, std::strerror(ENOENT)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const fs::path file = dir.path() / "store.db";
        if (c.fileThere) {
            writeFile(file, "damaged bytes");
        }
        if (c.everyNameTaken) {
            // Fills the names up to "-999", one more than the last case of the test above, which
            // left exactly that one free.
            for (const std::string& name : copiesUpTo(999)) {
                writeFile(dir.path() / name, "earlier");
            }
        }
        // Counted after the setup: 1000 entries when every name is taken (the store and 999
        // copies), none when the file is gone.
        const std::size_t before = entriesIn(dir.path());

        const SqliteFile::MovedAside moved = SqliteFile::moveAside(file, kStamp);
        EXPECT_EQ(moved.outcome, c.expected);
        EXPECT_EQ(moved.why(), c.why);
        EXPECT_TRUE(moved.target.empty());
        EXPECT_EQ(entriesIn(dir.path()), before) << "nothing made, nothing removed";
        if (c.fileThere) {
            EXPECT_EQ(readFile(file), "damaged bytes");
        }
        if (c.everyNameTaken) {
            EXPECT_EQ(readFile(dir.path() / (kBase + "-999")), "earlier");
        }
    }
}

}  // namespace
}  // namespace platform
