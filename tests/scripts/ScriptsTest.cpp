// Every play script in this folder runs against the real game binary and its content, the way
// the game is checked from outside.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>

#include "helpers/CommandRun.h"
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
        const test::CommandRun r = test::runGame("--headless --script " + entry.path().string() +
                                                 " --data-dir " + data.path().string());
        EXPECT_EQ(r.code, 0) << entry.path().filename().string() << "\n" << r.output;
    }
    EXPECT_GT(count, 0);
}
