// The outbound links file (content/settings/links.json): every problem is one short line, and
// every address it keeps is one the platform would open.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "menus/LinkSettings.h"
#include "platform/system/OpenAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::registerTypes();
    const std::filesystem::path file = fuzz::scratchDir() / "links.json";
    fuzz::writeFile(file, data, size);
    const game::LinkSettings links = game::LinkSettings::read(file, "content/settings/links.json");
    for (const std::string& line : links.problems()) {
        fuzz::expectOneLine(line);
    }
    for (std::string_view key :
         {game::LinkSettings::kGameStorePage, game::LinkSettings::kDeveloperStorePage,
          game::LinkSettings::kSocialPage, game::LinkSettings::kVideoChannel,
          game::LinkSettings::kPrivacyPolicy}) {
        const std::string address = links.address(key);
        if (!address.empty() && !platform::addressRefusal(address).empty()) {
            __builtin_trap();
        }
    }
    fuzz::forgetLog();
    return 0;
}
