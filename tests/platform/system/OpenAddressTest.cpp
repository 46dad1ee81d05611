// Which addresses reach the desktop's opener, and in what form; no browser is ever started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/system/OpenAddress.h"

namespace {

// Puts a recording hook in place of the opener, so that tests can compare the exact command lines,
// and remembers where in the log the test began.
class OpenAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::setEcho(false);
        // Lines logged before this point are ignored by logged(), so output from an earlier test
        // cannot satisfy a check.
        logStart_ = platform::Log::capturedTotal();
        previous_ = platform::setOpenAddressHook([this](const std::vector<std::string>& command) {
            commands_.push_back(command);
            return true;
        });
    }
    // The hook captures this fixture, so it has to be replaced before the fixture is destroyed.
    void TearDown() override { platform::setOpenAddressHook(std::move(previous_)); }

    bool logged(const std::string& text) const { return platform::Log::contains(text, logStart_); }

    std::vector<std::vector<std::string>> commands_;
    std::size_t logStart_ = 0;
    platform::OpenAddressHook previous_;
};

TEST_F(OpenAddressTest, RefusesAnythingButAPlainWebAddress) {
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http://x y",
        "-http://example.com",
        "--help",
        "",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "http:/example.com",
        "https://",
        "https:///path-without-host",
        "https://example.com/\nsecond-line",
        "https://example.com/\ttab",
        "https://example.com/\x7f",
        " https://example.com",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        // Moved forward for each address, otherwise the refusal logged for the first one would
        // satisfy the check for all the others.
        logStart_ = platform::Log::capturedTotal();
        EXPECT_FALSE(platform::openAddress(address));
        EXPECT_FALSE(platform::addressRefusal(address).empty());
        EXPECT_TRUE(logged("SYSTEM: refused to open"));
    }
    EXPECT_TRUE(commands_.empty()) << "nothing refused reaches the opener";
    // A refused line stays one line.
    for (const auto& line : platform::Log::capturedSince(0)) {
        // One of the addresses contains a raw line break, which must not reach the log text
        // unescaped.
        EXPECT_EQ(line.text.find('\n'), std::string::npos);
    }
}

TEST_F(OpenAddressTest, PassesAWebAddressAsTheOpenersOneArgument) {
    const char* accepted[] = {
        "https://example.com/app?id=com.example.game&hl=en#top",
        "HTTP://Example.COM",
        "hTtPs://example.com:8443/a;b",
        "https://example.com/it's-$(not)-a-shell;rm",
    };
    for (const char* address : accepted) {
        SCOPED_TRACE(address);
        // Leaves only the current address's command to compare.
        commands_.clear();
        EXPECT_TRUE(platform::openAddress(address));
        // The address arrives as a single argument with its case, quotes and semicolons unchanged,
        // so no shell syntax in it is split or rewritten.
        EXPECT_EQ(commands_, (std::vector<std::vector<std::string>>{{"xdg-open", address}}));
    }
}

TEST_F(OpenAddressTest, AFailedStartIsLoggedAndAStartedOpenerIsNotWaitedFor) {
    // An empty hook lets openAddress start a real program. The hook returned here can be dropped,
    // because TearDown restores the one saved in SetUp.
    platform::setOpenAddressHook({});
    const std::string previous = platform::setAddressOpenerProgram("mp-no-such-opener-here");
    EXPECT_FALSE(platform::openAddress("https://example.com"));
    EXPECT_TRUE(logged("SYSTEM: cannot start mp-no-such-opener-here"));

    // A program that takes the address and ignores it stands in for the browser.
    platform::setAddressOpenerProgram("true");
    EXPECT_TRUE(platform::openAddress("https://example.com"));
    EXPECT_TRUE(logged("SYSTEM: opening \"https://example.com\""));
    // The program name is not covered by TearDown, so the test puts it back itself.
    platform::setAddressOpenerProgram(previous);
}

}  // namespace
