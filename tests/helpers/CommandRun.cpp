/*
 * Runs shell commands for the tests and gathers their output and exit code, and offers the quoting
 * and file reading that go with comparing a tool's results.
 */
#include "helpers/CommandRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace test {

CommandRun runCommand(const std::string& command) {
    CommandRun r;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    std::array<char, 65536> buf;
    std::size_t got = 0;
    // Reads to the end before pclose, which waits for the command: one still writing into a full
    // pipe could not finish.
    while ((got = std::fread(buf.data(), 1, buf.size(), p)) > 0) {
        r.output.append(buf.data(), got);
    }
    const int status = pclose(p);
    if (status == -1) {
        return r;
    }
    if (WIFEXITED(status)) {
        r.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Same number a shell reports: signal 11 gives 139.
        r.code = 128 + WTERMSIG(status);
    }
    return r;
}

CommandRun runGame(const std::string& args, const std::string& before) {
    return runCommand("SDL_AUDIODRIVER=dummy " + (before.empty() ? "" : before + " ") +
                      MP_GAME_BINARY + " " + args + " 2>&1");
}

std::string quoted(const std::filesystem::path& path) {
    std::string out = "'";
    for (char c : path.string()) {
        // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace test
