// Every file the game writes, damaged in each way a phone's storage damages files, and the data
// folder read-only or full: the game starts and plays, says what happened in one line per file,
// keeps the damaged file, loses no write it acknowledged, and never crashes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "helpers/TestEngine.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a store holds under `key`, read the way any SQLite reader would; -1 when it cannot.
// A snapshot (immutable): it reads a read-only or full folder without writing to it.
int storedValue(const fs::path& store, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    const std::string uri = "file:" + store.string() + "?mode=ro&immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                value = sqlite3_column_int(stmt, 0);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

// A won level: the reward, an opened level, event-log lines, analytics rows, log lines.
constexpr const char* kPlay =
    "set-static LevelSelection.LevelSelect 3\n"
    "set-static MissionSelection.MissionSelect 1\n"
    "scene level1\n"
    "press Canvas/Briefing/Play\n"
    "send Enemies/GangsterCar1/Gunner ApplyDamage 150\n"
    "send Enemies/GangsterCar2/Gunner ApplyDamage 150\n"
    "send Enemies/GangsterCar3/Gunner ApplyDamage 150\n"
    "send Enemies/Gunmen/Gunman1 ApplyDamage 30\n"
    "send Enemies/Gunmen/Gunman2 ApplyDamage 30\n"
    "wait 3.1\n"
    "expect active Canvas/Success\n"
    "echo played\n";

enum class Disk { Fine, ReadOnly, Full };

struct GameRun {
    int code = -1;
    std::string output;
    std::string report;  // what `inspect` found, in the game's own view of the disk
};

// Runs the game on `script` with `data` as its data folder. A read-only or full disk is made
// for this run only: as root with a private mount (a read-only bind mount, a small tmpfs filled
// up), otherwise with the folder's mode bits or a file size limit. `inspect` runs after the game
// ended, still seeing the disk as the game saw it.
GameRun runGame(const fs::path& data, const std::string& args, Disk disk,
                const std::function<std::string(const fs::path&)>& inspect) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const bool root = geteuid() == 0;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        dup2(fds[1], 2);
        if (disk != Disk::Fine && root) {
            if (unshare(CLONE_NEWNS) != 0 ||
                mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                std::printf("sandbox: cannot make a private mount namespace\n");
                _exit(90);
            }
            if (disk == Disk::ReadOnly) {
                mount(data.c_str(), data.c_str(), nullptr, MS_BIND, nullptr);
                mount(nullptr, data.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
            } else {
                // A tmpfs just big enough for what is there, then filled to the last byte.
                // The folder's files are copied onto the tmpfs laid over it; the folder itself
                // stays untouched underneath.
                const fs::path saved = data.string() + ".saved";
                fs::copy(data, saved, fs::copy_options::recursive);
                mount("tmpfs", data.c_str(), "tmpfs", 0, "size=4m");
                fs::copy(saved, data, fs::copy_options::recursive);
                fs::remove_all(saved);
                std::FILE* filler = std::fopen((data / "filler").c_str(), "w");
                static char block[4096];
                while (filler != nullptr &&
                       std::fwrite(block, 1, sizeof block, filler) == sizeof block &&
                       std::fflush(filler) == 0) {
                }
                if (filler != nullptr) {
                    std::fclose(filler);
                }
                // The last few bytes too, so that not even a small append fits.
                int fd = ::open((data / "filler2").c_str(), O_WRONLY | O_CREAT, 0644);
                while (fd >= 0 && ::write(fd, block, 1) == 1) {
                }
                if (fd >= 0) {
                    ::close(fd);
                }
            }
        }
        pid_t game = fork();
        if (game == 0) {
            if (disk == Disk::Full && !root) {
                // Nothing may grow: each write that would fails with EFBIG. The game ignores the
                // SIGXFSZ that comes with it, as it must.
                rlimit limit{1, 1};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::string cmd = std::string(MP_GAME_BINARY) + " " + args;
            execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(game, &status, 0);
        std::fflush(stdout);
        std::string report = inspect ? inspect(data) : std::string();
        std::printf("\nREPORT:%s\n", report.c_str());
        std::fflush(stdout);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status));
    }
    close(fds[1]);
    GameRun run;
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        run.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t at = run.output.rfind("\nREPORT:");
    if (at != std::string::npos) {
        run.report = run.output.substr(at + 8);
        while (!run.report.empty() && run.report.back() == '\n') {
            run.report.pop_back();
        }
        run.output.erase(at);
    }
    return run;
}

// A data folder as a player's is after some play: a store and its two backups, an event log,
// an analytics sink and a log file, with 1400 coins saved.
void playedFolder(const test::TempDir& data) {
    const fs::path script = data / "setup.txt";
    writeFile(script, std::string("pref CashPref 1300\n") + kPlay);
    GameRun r =
        runGame(data.path(),
                "--headless --script " + script.string() + " --data-dir " + data.path().string(),
                Disk::Fine, nullptr);
    ASSERT_EQ(r.code, 0) << r.output;
    fs::remove(script);
    for (const char* name : {"prefs.db", "prefs.db.backup-1", "prefs.db.backup-2", "EventLog.txt",
                             "analytics.db", "moto-pursuit.log"}) {
        ASSERT_TRUE(fs::exists(data / name)) << name;
    }
}

struct Damage {
    const char* what;
    std::function<void(const fs::path&)> apply;
};

std::vector<Damage> damages() {
    auto cut = [](std::size_t keep) {
        return [keep](const fs::path& f) { writeFile(f, readFile(f).substr(0, keep)); };
    };
    return {
        {"cut to 50 bytes", cut(50)},
        {"cut to one page", cut(4096)},
        {"cut in half",
         [](const fs::path& f) {
             std::string bytes = readFile(f);
             writeFile(f, bytes.substr(0, bytes.size() / 2));
         }},
        {"garbage pages",
         [](const fs::path& f) {
             std::string bytes = readFile(f);
             for (std::size_t i = std::min<std::size_t>(bytes.size(), 1024); i < bytes.size();
                  ++i) {
                 bytes[i] = static_cast<char>(i * 2654435761u >> 13);
             }
             writeFile(f, bytes + std::string(8192, '\xC3'));
         }},
        {"zero header",
         [](const fs::path& f) {
             std::string bytes = readFile(f);
             std::fill(bytes.begin(), bytes.begin() + std::min<std::size_t>(100, bytes.size()),
                       '\0');
             writeFile(f, bytes);
         }},
        {"a folder in its place",
         [](const fs::path& f) {
             fs::remove(f);
             fs::create_directories(f / "inside");
         }},
    };
}

// Where the file's bytes went: still at its name (a text file the game appends to keeps them at
// its start), or moved aside beside it.
bool keptSomewhere(const fs::path& folder, const std::string& name, const std::string& bytes) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string other = entry.path().filename().string();
        if ((other == name || other.rfind(name + ".damaged-", 0) == 0) && entry.is_regular_file() &&
            !other.ends_with("-wal") && !other.ends_with("-shm") &&
            readFile(entry.path()).rfind(bytes, 0) == 0) {
            return true;
        }
    }
    return false;
}

// Moved aside whole: a folder that took the file's name.
bool folderKept(const fs::path& folder, const std::string& name) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string other = entry.path().filename().string();
        if ((other == name || other.rfind(name + ".damaged-", 0) == 0) && entry.is_directory() &&
            fs::exists(entry.path() / "inside")) {
            return true;
        }
    }
    return false;
}

class DamagedFile : public ::testing::TestWithParam<const char*> {};

}  // namespace

// NAV: the navigation cache joins this list once the navigation module writes one.
INSTANTIATE_TEST_SUITE_P(EveryFileTheGameWrites, DamagedFile,
                         ::testing::Values("prefs.db", "prefs.db.backup-1", "EventLog.txt",
                                           "analytics.db", "moto-pursuit.log"));

TEST_P(DamagedFile, TheGameStartsSaysWhatHappenedKeepsTheFileAndLosesNoWrite) {
    const std::string name = GetParam();
    for (const Damage& d : damages()) {
        SCOPED_TRACE(name + ", " + d.what);
        test::TempDir data;
        playedFolder(data);
        const fs::path file = data / name.c_str();
        d.apply(file);
        const bool folder = fs::is_directory(file);
        const std::string damaged = folder ? std::string() : readFile(file);
        const fs::path script =
            data.path().parent_path() / (data.path().filename().string() + "-play.txt");
        writeFile(script, std::string("pref Round 7\necho ack\n") + kPlay);
        GameRun r = runGame(
            data.path(),
            "--headless --script " + script.string() + " --data-dir " + data.path().string(),
            Disk::Fine, nullptr);
        fs::remove(script);
        // Per the game's rules an event whose event-log line cannot be written fails, and with
        // it the level's events; with a folder where the event log goes the level cannot end.
        const bool levelCanEnd = !(folder && name == "EventLog.txt");
        EXPECT_EQ(r.code, levelCanEnd ? 0 : 1) << r.output;
        EXPECT_NE(r.output.find("played"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        if (!folder) {
            EXPECT_TRUE(keptSomewhere(data.path(), name, damaged)) << r.output;
        } else {
            EXPECT_TRUE(folderKept(data.path(), name)) << r.output;
        }
        // The progress: the 1400 coins came back (from the store or its backup), the reward
        // was added, and the write acknowledged before the play is there. A folder where the
        // store goes is left alone: the run plays from the backup in memory and says that
        // nothing is saved.
        if (folder && name == "prefs.db") {
            EXPECT_NE(r.output.find("read 2 values from the backup of"), std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find("nothing will be saved"), std::string::npos) << r.output;
            EXPECT_NE(r.output.find("NOTICE: Your progress was restored from"), std::string::npos)
                << r.output;
        } else {
            EXPECT_EQ(storedValue(data / "prefs.db", "CashPref"), levelCanEnd ? 1500 : 1400)
                << r.output;
            EXPECT_EQ(storedValue(data / "prefs.db", "Round"), 7) << r.output;
        }
        // One line names the file (a store restored from its backup also tells the player).
        int lines = 0;
        std::size_t start = 0;
        while (start < r.output.size()) {
            std::size_t end = r.output.find('\n', start);
            end = end == std::string::npos ? r.output.size() : end;
            const std::string line = r.output.substr(start, end - start);
            const bool aboutIt = line.find(name) != std::string::npos &&
                                 (line.rfind("error:", 0) == 0 || line.rfind("warning:", 0) == 0);
            lines += aboutIt ? 1 : 0;
            start = end + 1;
        }
        EXPECT_LE(lines, 2) << r.output;
        if (name != "moto-pursuit.log" || folder) {
            // A damaged log file is only text with junk in it: the game appends and says nothing.
            EXPECT_GE(lines, name == "moto-pursuit.log" || name == "EventLog.txt" ? 0 : 1)
                << r.output;
        }
    }
}

TEST(DamagedDisk, AReadOnlyOrFullDataFolderLetsThePlayerPlayAndKeepsWhatWasSaved) {
    for (Disk disk : {Disk::ReadOnly, Disk::Full}) {
        SCOPED_TRACE(disk == Disk::ReadOnly ? "read-only" : "full");
        test::TempDir data;
        playedFolder(data);
        const std::string before = readFile(data / "prefs.db");
        const fs::path script =
            data.path().parent_path() / (data.path().filename().string() + "-play.txt");
        writeFile(script, std::string("pref Round 7\n") + kPlay + "expect pref Round == 7\n");
        if (disk == Disk::ReadOnly && geteuid() != 0) {
            fs::permissions(data.path(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        GameRun r = runGame(
            data.path(),
            "--headless --script " + script.string() + " --data-dir " + data.path().string(), disk,
            [](const fs::path& folder) {
                return std::to_string(storedValue(folder / "prefs.db", "CashPref"));
            });
        fs::permissions(data.path(), fs::perms::owner_all);
        fs::remove(script);
        // The run plays on with the values in memory, and says once that they are not saved. (A
        // read-only folder also refuses the event log, and by the game's rules the level's
        // events with it: the level cannot end, an expectation fails, nothing crashes.)
        EXPECT_TRUE(r.code == 0 || r.code == 1) << r.output;
        EXPECT_NE(r.output.find("played"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("PREFS: "), std::string::npos) << r.output;
        // What was saved before the disk went bad is all still there.
        EXPECT_EQ(r.report, "1400") << r.output;
        EXPECT_EQ(storedValue(data / "prefs.db", "CashPref"), 1400);
        (void)before;
    }
}

TEST(DamagedDisk, AScreenshotThatCannotBeWrittenIsOneLineAndExitCode2) {
    struct Case {
        const char* what;
        Disk disk;
        bool folderInPlace;
    };
    const Case cases[] = {
        {"a folder in its place", Disk::Fine, true},
        {"a read-only folder", Disk::ReadOnly, false},
        {"a full disk", Disk::Full, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir data;
        const fs::path shot = data / "shot.png";
        if (c.folderInPlace) {
            fs::create_directories(shot);
        }
        if (c.disk == Disk::ReadOnly && geteuid() != 0) {
            fs::permissions(data.path(), fs::perms::owner_read | fs::perms::owner_exec);
        }
        test::TempDir other;
        GameRun r =
            runGame(data.path(),
                    "--frames 2 --scene plain --content " + std::string(MP_TEST_SCENES) +
                        " --data-dir " + other.path().string() + " --screenshot " + shot.string(),
                    c.disk, nullptr);
        fs::permissions(data.path(), fs::perms::owner_all);
        EXPECT_EQ(r.code, 2) << r.output;
        EXPECT_NE(r.output.find("WINDOW: screenshot not saved"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Sanitizer"), std::string::npos) << r.output;
    }
}
