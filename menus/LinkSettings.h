#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace game {

/// The game's outbound addresses (store pages, social page, video channel, privacy policy),
/// read from content/settings/links.json:
///   {"gameStorePage": "https://...", "developerStorePage": "...", "socialPage": "...",
///    "videoChannel": "...", "privacyPolicy": "..."}
/// Each must be an http or https address the platform will open. A missing or broken file, an
/// unknown or missing key and an address the platform would refuse each get one error line
/// when the file is read, and those links then do nothing.
class LinkSettings {
public:
    static constexpr std::string_view kGameStorePage = "gameStorePage";
    static constexpr std::string_view kDeveloperStorePage = "developerStorePage";
    static constexpr std::string_view kSocialPage = "socialPage";
    static constexpr std::string_view kVideoChannel = "videoChannel";
    static constexpr std::string_view kPrivacyPolicy = "privacyPolicy";

    /// The settings of the running engine's content folder, read on first use and kept.
    static const LinkSettings& current();
    /// Reads `file`; `shownFile` is how messages name it.
    static LinkSettings read(const std::filesystem::path& file, const std::string& shownFile);
    /// Forgets what current() read (tests that change the file).
    static void forget();

    /// The address for `key`; empty when it is missing or was refused.
    std::string address(std::string_view key) const;
    /// Opens the address for `key` through the platform; does nothing for a refused one.
    /// Returns whether an opener was started.
    bool open(std::string_view key) const;

    /// The error lines written while reading.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    std::map<std::string, std::string, std::less<>> addresses_;
    std::vector<std::string> problems_;
};

}  // namespace game
