/*
 * Checks where the data folder ends up and that it gets created: an explicit path comes first,
 * then XDG_DATA_HOME, then HOME, then the home folder in the user database. Failures come back as
 * an empty optional with a text starting "DATA: ". The tests change environment variables and, in
 * one case, the working folder, which belong to the whole process, so they must not run beside
 * each other in threads. Guards and temporary folders undo the changes when a scope ends.
 */
#include "platform/store/DataFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>
#include "helpers/TestEngine.h"

#include <fstream>
#include <optional>
#include <string>

namespace platform {
namespace {

namespace fs = std::filesystem;

using TempDir = test::TempDir;

// Sets (or with nullopt unsets) an environment variable for one scope.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string before anything is set, because setenv may
        // invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        apply(value);
    }
    // A variable that did not exist before is unset again, not left behind as an empty one.
    ~EnvGuard() { apply(old_); }
    // A copy would restore the variable a second time, at the wrong moment.
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    void apply(const std::optional<std::string>& value) {
        // An empty string and nullopt differ: the first sets the variable to nothing, the second
        // removes it. The table of path rules has a row for each.
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

fs::path accountHome() {
    passwd* entry = ::getpwuid(::getuid());
    // An account without an entry or a home gives an empty path, and appending to that yields a
    // relative one, which the path test uses as its sign.
    return entry != nullptr && entry->pw_dir != nullptr ? fs::path(entry->pw_dir) : fs::path();
}

TEST(DataFolderTest, DefaultPathFollowsXdgRules) {
    const fs::path home = "/home/rider";
    const fs::path fromHome = home / ".local/share/moto-pursuit";
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    const Case cases[] = {
        {"xdg set", "/srv/data", home.string(), "/srv/data/moto-pursuit"},
        {"xdg with trailing slash", "/srv/data/", home.string(), "/srv/data/moto-pursuit"},
        {"xdg unset", std::nullopt, home.string(), fromHome},
        {"xdg empty", "", home.string(), fromHome},
        {"xdg relative is ignored", "relative/data", home.string(), fromHome},
        {"home unset falls back to the account", std::nullopt, std::nullopt,
         accountHome() / ".local/share/moto-pursuit"},
        {"home relative falls back to the account", std::nullopt, "rider",
         accountHome() / ".local/share/moto-pursuit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both variables are set for each row, so the outcome does not depend on the environment
        // the tests were started from.
        EnvGuard xdg("XDG_DATA_HOME", c.xdg);
        EnvGuard homeVar("HOME", c.home);
        std::string error;
        std::optional<fs::path> path = DataFolder::defaultPath(&error);
        // Only the two rows built on the account's home can be relative; the others spell out
        // absolute paths.
        if (c.expected.is_relative()) {
            // This account has no home folder in the user database: a clear error instead.
            EXPECT_FALSE(path);
            EXPECT_EQ(error.rfind("DATA: ", 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(path) << error;
        EXPECT_EQ(*path, c.expected);
    }
}

TEST(DataFolderTest, OpenCreatesTheFolderAndItsParents) {
    TempDir temp;
    // None of these three levels exists, so opening has to create them and the application's
    // folder below.
    const fs::path xdg = temp.path() / "not" / "there" / "yet";
    EnvGuard xdgVar("XDG_DATA_HOME", xdg.string());

    std::string error;
    // An empty path means no override, which sends the call to the default location.
    std::optional<DataFolder> folder = DataFolder::open({}, &error);
    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(folder->path(), xdg / "moto-pursuit");
    EXPECT_TRUE(fs::is_directory(folder->path()));
    EXPECT_EQ(folder->file("prefs.db"), xdg / "moto-pursuit" / "prefs.db");

    // The folder exists now; opening again must not be an error.
    std::ofstream(folder->file("keep.txt")) << "kept";
    std::optional<DataFolder> again = DataFolder::open({}, &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->path(), folder->path());
    // Opening an existing folder must also leave its contents alone.
    EXPECT_TRUE(fs::exists(again->file("keep.txt")));
}

TEST(DataFolderTest, OverrideWinsOverTheEnvironment) {
    TempDir temp;
    EnvGuard xdgVar("XDG_DATA_HOME", (temp.path() / "xdg").string());
    EnvGuard homeVar("HOME", (temp.path() / "home").string());

    const fs::path custom = temp.path() / "custom" / "deep";
    std::string error;
    std::optional<DataFolder> folder = DataFolder::open(custom, &error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(folder->path(), custom);
    EXPECT_TRUE(fs::is_directory(custom));
    // Neither folder existed beforehand, so finding one now would mean that the environment was
    // used despite the override.
    EXPECT_FALSE(fs::exists(temp.path() / "xdg"));
    EXPECT_FALSE(fs::exists(temp.path() / "home"));
}

TEST(DataFolderTest, RelativeOverrideIsTakenFromTheWorkingFolder) {
    TempDir temp;
    const fs::path before = fs::current_path();
    fs::current_path(temp.path());
    std::string error;
    std::optional<DataFolder> folder = DataFolder::open("saves/./run1/", &error);
    // Put back before the first assertion: a failing ASSERT returns at once and would leave the
    // process inside a folder about to be removed.
    fs::current_path(before);

    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(folder->path().is_absolute());
    // The temporary folder may be reached through a symbolic link, hence the canonical form. Paths
    // compare element by element, so both the "." and the trailing slash of "saves/./run1/" must
    // be gone.
    EXPECT_EQ(folder->path(), fs::canonical(temp.path()) / "saves" / "run1");
    EXPECT_TRUE(fs::is_directory(folder->path()));
}

TEST(DataFolderTest, UncreatableFolderReportsAnError) {
    // Paths through a regular file cannot be created, whoever runs the test (root included).
    TempDir temp;
    const fs::path blocker = temp.path() / "a-file";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // folder is opened.
    std::ofstream(blocker) << "not a folder";

    struct Case {
        const char* name;
        fs::path path;
        std::string expectedStart;
    };
    const Case cases[] = {
        {"below a regular file", blocker / "data",
         "DATA: cannot create the data folder " + (blocker / "data").string() + ": "},
        {"deep below a regular file", blocker / "a" / "b",
         "DATA: cannot create the data folder " + (blocker / "a" / "b").string() + ": "},
        {"is a regular file", blocker, "DATA: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::optional<DataFolder> folder = DataFolder::open(c.path, &error);
        EXPECT_FALSE(folder);
        EXPECT_EQ(error.rfind(c.expectedStart, 0), 0u) << error;
        // Checked for each row, as the last one fixes only the "DATA: " prefix and would otherwise
        // not prove that the path is named.
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
    }
    // Nothing was done to the file in the way.
    std::ifstream in(blocker);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "not a folder");
}

TEST(DataFolderTest, UncreatableDefaultFolderReportsAnError) {
    TempDir temp;
    const fs::path blocker = temp.path() / "a-file";
    std::ofstream(blocker) << "x";
    // The value is an absolute path and so is accepted; creation then fails because the
    // application's folder would lie below a regular file.
    EnvGuard xdgVar("XDG_DATA_HOME", blocker.string());

    std::string error;
    EXPECT_FALSE(DataFolder::open({}, &error));
    EXPECT_EQ(error.rfind("DATA: cannot create the data folder " +
                              (blocker / "moto-pursuit").string() + ": Not a directory",
                          0),
              0u)
        << error;
}

}  // namespace
}  // namespace platform
