// The kill test: starts the game on a play script that saves progress (a won level, coin
// changes the way a purchase makes them, settings), SIGKILLs it at a random moment, and checks
// that the progress store still opens, passes SQLite's integrity check and holds every write the
// game acknowledged before the kill, and that each backup copy there is whole. Round after round in
// one data folder, so each start also opens what the last kill left behind.
//
// The script prints "ack N" once write N has returned (writes are durable when they return), so
// every write up to the last ack must be found, each key holding its last acknowledged value or
// a later one that was in flight.
//
//   mp-killtest --game BINARY [--rounds N] [--seed S] [--data-dir DIR] [--keep]
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Write {
    std::string key;
    int value;
};

// The writes one round makes, in order, and its script. Values change every round so that a
// write from an earlier round is never taken for this one's.
struct Round {
    std::vector<Write> writes;
    std::string script;
};

Round makeRound(int round) {
    Round r;
    std::string& s = r.script;
    auto ack = [&] { s += "echo ack " + std::to_string(r.writes.size() - 1) + "\n"; };
    auto pref = [&](const std::string& key, int value) {
        s += "pref " + key + " " + std::to_string(value) + "\n";
        r.writes.push_back({key, value});
        ack();
    };
    const int cash = 1000 * round;
    pref("Round", round);
    s += "set-static LevelSelection.LevelSelect 3\nset-static MissionSelection.MissionSelect 1\n";
    s += "scene level1\n";
    pref("CashPref", cash);
    pref("LevelOpen", 3);
    // A won level (its quota of five: the three gunner cars and two gunmen): the reward and the
    // opened level are written by the game in one frame.
    s += "press Canvas/Briefing/Play\n"
         "send Enemies/GangsterCar1/Gunner ApplyDamage 150\n"
         "send Enemies/GangsterCar2/Gunner ApplyDamage 150\n"
         "send Enemies/GangsterCar3/Gunner ApplyDamage 150\n"
         "send Enemies/Gunmen/Gunman1 ApplyDamage 30\nsend Enemies/Gunmen/Gunman2 ApplyDamage 30\n"
         "wait 3.1\n";
    r.writes.push_back({"CashPref", cash + 100});
    r.writes.push_back({"LevelOpen", 4});
    s += "expect pref CashPref == " + std::to_string(cash + 100) + "\n";
    ack();
    for (int i = 1; i <= 60; ++i) {
        // A purchase the way the level's buttons make one: through the game's own operation.
        s += "call MainCamera GameSetup.CoinsDeduction " + std::to_string(i % 2 == 0 ? 7 : -9) +
             "\nframes 1\n";
        int before = cash + 100;
        for (auto it = r.writes.rbegin(); it != r.writes.rend(); ++it) {
            if (it->key == "CashPref") {
                before = it->value;
                break;
            }
        }
        r.writes.push_back({"CashPref", before - (i % 2 == 0 ? 7 : -9)});
        ack();
        pref("Setting" + std::to_string(i % 5), round * 100 + i);
    }
    return r;
}

struct Result {
    int lastAck = -1;
    std::string output;
    bool killed = false;
    int code = 0;
};

// Runs the game on `script`; kills it after `killAfter` unless it ends first.
Result run(const std::string& game, const fs::path& script, const fs::path& data,
           std::chrono::microseconds killAfter) {
    Result result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(game.c_str(), game.c_str(), "--headless", "--script", script.c_str(), "--data-dir",
              data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    const auto deadline = std::chrono::steady_clock::now() + killAfter;
    std::string pending;
    auto drain = [&] {
        char buf[4096];
        for (;;) {
            ssize_t n = read(pipeFds[0], buf, sizeof buf);
            if (n <= 0) {
                return;
            }
            result.output.append(buf, static_cast<std::size_t>(n));
        }
    };
    int status = 0;
    for (;;) {
        drain();
        if (waitpid(child, &status, WNOHANG) == child) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            result.killed = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // What was written before the kill still counts: it was acknowledged.
    fcntl(pipeFds[0], F_SETFL, 0);
    drain();
    close(pipeFds[0]);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    std::size_t at = 0;
    while ((at = result.output.find("ack ", at)) != std::string::npos) {
        if (at == 0 || result.output[at - 1] == '\n') {
            std::size_t end = result.output.find('\n', at);
            if (end != std::string::npos) {  // a cut line was not acknowledged yet
                result.lastAck =
                    std::max(result.lastAck, std::atoi(result.output.c_str() + at + 4));
            }
        }
        at += 4;
    }
    return result;
}

// Opens the store as any SQLite reader would (replaying its WAL), checks it and reads it.
bool readStore(const fs::path& file, std::map<std::string, int>& values, std::string& problem) {
    if (!fs::exists(file)) {
        return true;  // killed before the store was first made
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        problem = std::string("cannot open: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    bool ok = true;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW ||
        std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) != "ok") {
        problem = "integrity check failed: " + std::string(sqlite3_errmsg(db));
        ok = false;
    }
    sqlite3_finalize(stmt);
    if (ok &&
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                sqlite3_column_int(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return ok;
}

// A backup copy that exists is whole: copies are renamed into place only once written and
// checked, so a kill never leaves half of one.
bool backupWhole(const fs::path& copy, std::string& problem) {
    if (!fs::exists(copy)) {
        return true;
    }
    sqlite3* db = nullptr;
    const std::string uri = "file:" + copy.string() + "?mode=ro&immutable=1";
    bool ok = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
              SQLITE_OK;
    sqlite3_stmt* stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
         sqlite3_step(stmt) == SQLITE_ROW &&
         std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) == "ok";
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (!ok) {
        problem = copy.filename().string() + " does not pass its integrity check";
    }
    return ok;
}

// Every acknowledged write is there: each key holds the value of its last acknowledged write or
// of a later write of this round.
bool checkAcknowledged(const Round& round, int lastAck, const std::map<std::string, int>& values,
                       std::string& problem) {
    std::map<std::string, std::size_t> lastAcked;
    for (int i = 0; i <= lastAck && i < static_cast<int>(round.writes.size()); ++i) {
        lastAcked[round.writes[static_cast<std::size_t>(i)].key] = static_cast<std::size_t>(i);
    }
    for (const auto& [key, index] : lastAcked) {
        auto it = values.find(key);
        bool ok = false;
        for (std::size_t i = index; i < round.writes.size() && it != values.end(); ++i) {
            ok = ok || (round.writes[i].key == key && round.writes[i].value == it->second);
        }
        if (!ok) {
            problem = key + " should hold " + std::to_string(round.writes[index].value) +
                      " (write " + std::to_string(index) + ", acknowledged) or later, holds " +
                      (it == values.end() ? std::string("nothing") : std::to_string(it->second));
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string game;
    int rounds = 1000;
    unsigned seed = 20261224;
    fs::path data;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "mp-killtest: " << flag << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (flag == "--game") {
            game = next();
        } else if (flag == "--rounds") {
            rounds = std::atoi(next().c_str());
        } else if (flag == "--seed") {
            seed = static_cast<unsigned>(std::strtoul(next().c_str(), nullptr, 10));
        } else if (flag == "--data-dir") {
            data = next();
        } else if (flag == "--keep") {
            keep = true;
        } else {
            std::cerr << "mp-killtest: unknown option " << flag << "\n";
            return 2;
        }
    }
    if (game.empty() || rounds < 1) {
        std::cerr << "usage: mp-killtest --game BINARY [--rounds N] [--seed S] [--data-dir DIR]\n";
        return 2;
    }
    std::string folder = (fs::temp_directory_path() / "mp-killtest-XXXXXX").string();
    if (data.empty()) {
        if (mkdtemp(folder.data()) == nullptr) {
            std::perror("mkdtemp");
            return 2;
        }
        data = folder;
    }
    fs::create_directories(data);
    const fs::path script = data / "round.txt";

    // One whole round first, to learn how long the game takes, so kills spread over all of it.
    Round first = makeRound(1);
    std::ofstream(script) << first.script;
    const auto started = std::chrono::steady_clock::now();
    Result full = run(game, script, data, std::chrono::minutes(5));
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    if (full.killed || full.code != 0) {
        std::cerr << "mp-killtest: the round does not run to its end (exit " << full.code << "):\n"
                  << full.output;
        return 1;
    }

    std::mt19937 random(seed);
    int failures = 0, killedEarly = 0, damagedStarts = 0;
    for (int r = 2; r <= rounds + 1; ++r) {
        Round round = makeRound(r);
        std::ofstream(script, std::ios::trunc) << round.script;
        const auto killAfter = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, length.count() * 11 / 10)(random));
        Result result = run(game, script, data, killAfter);
        killedEarly += result.lastAck < 0 ? 1 : 0;
        // The start of this round opened what the last kill left: it must not have found it
        // damaged.
        if (result.output.find("is damaged") != std::string::npos) {
            ++damagedStarts;
            std::cerr << "round " << r << ": the store was found damaged at start:\n"
                      << result.output << "\n";
            ++failures;
        }
        std::map<std::string, int> values;
        std::string problem;
        if (!readStore(data / "prefs.db", values, problem) ||
            !checkAcknowledged(round, result.lastAck, values, problem) ||
            !backupWhole(data / "prefs.db.backup-1", problem) ||
            !backupWhole(data / "prefs.db.backup-2", problem)) {
            std::cerr << "round " << r << " (killed after " << killAfter.count() / 1000
                      << " ms, last ack " << result.lastAck << "): " << problem << "\n";
            if (std::getenv("MP_KILLTEST_VERBOSE") != nullptr) {
                std::cerr << result.output << "\n";
            }
            ++failures;
        }
        if (!result.killed && result.code != 0) {
            std::cerr << "round " << r << ": the game ended with " << result.code << ":\n"
                      << result.output << "\n";
            ++failures;
        }
        if (failures > 5) {
            break;
        }
    }
    std::printf(
        "mp-killtest: %d rounds, a round takes %ld ms, %d kills before the first ack, "
        "%d starts found a damaged store\n",
        rounds, static_cast<long>(length.count() / 1000), killedEarly, damagedStarts);
    std::printf("%d passed, %d failed\n", failures == 0 ? rounds : rounds - failures, failures);
    if (!keep && data == fs::path(folder)) {
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    return failures == 0 ? 0 : 1;
}
