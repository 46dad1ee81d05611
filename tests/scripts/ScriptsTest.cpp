// Every play script in this folder runs against the real game binary and its content, the way
// the game is checked from outside.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "helpers/TestEngine.h"

TEST(PlayScripts, EveryScriptPasses) {
    std::filesystem::path folder = std::filesystem::path(MP_SOURCE_DIR) / "tests" / "scripts";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".txt") {
            continue;
        }
        ++count;
        test::TempDir data;
        std::string cmd = std::string("SDL_AUDIODRIVER=dummy ") + MP_GAME_BINARY +
                          " --headless --script " + entry.path().string() + " --data-dir " +
                          data.path().string() + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string output;
        std::array<char, 4096> buf;
        while (std::fgets(buf.data(), buf.size(), p)) {
            output += buf.data();
        }
        int status = pclose(p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << entry.path().filename().string() << "\n"
            << output;
    }
    EXPECT_GT(count, 0);
}
