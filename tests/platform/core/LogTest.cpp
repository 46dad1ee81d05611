// The log file in the data folder: appended across runs, and kept from growing without end.
#include <gtest/gtest.h>

#include <fstream>

#include "helpers/TestEngine.h"
#include "platform/core/Log.h"

TEST(Log, FileKeepsAppendingAndRollsOverOnceLarge) {
    test::TempDir dir;
    auto file = dir / "game.log";
    platform::Log::setEcho(false);
    ASSERT_TRUE(platform::Log::openFile(file));
    platform::Log::info("first run");
    platform::Log::closeFile();
    ASSERT_TRUE(platform::Log::openFile(file));
    platform::Log::warning("second run");
    platform::Log::closeFile();
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole file is compared, so the second opening must have kept the first line, and each
    // line is just its level and text.
    EXPECT_EQ(all, "info: first run\nwarning: second run\n");

    {
        std::ofstream big(file, std::ios::app);
        // The padding alone reaches the limit, and the newline and the two earlier lines take the
        // file past it.
        big << std::string(platform::Log::kMaxFileBytes, 'x') << '\n';
    }
    // The oversized file is moved aside to game.log.1, so game.log holds this run's line and
    // nothing older.
    ASSERT_TRUE(platform::Log::openFile(file));
    platform::Log::error("after the roll-over");
    platform::Log::closeFile();
    EXPECT_TRUE(std::filesystem::exists(dir / "game.log.1"));
    std::ifstream fresh(file);
    std::string now((std::istreambuf_iterator<char>(fresh)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, "error: after the roll-over\n");
}
