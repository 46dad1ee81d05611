/*
 * Loads the outbound links from a JSON file once per content folder and opens them by key. read()
 * collects the usable addresses and turns every problem into one line, both logged and kept in
 * problems_; it returns an object in each case, so callers need no error path. A key that failed
 * is simply not in addresses_, which address() shows as an empty string and open() as false.
 * current() holds the result in a process-wide cache until the folder changes or forget() is
 * called.
 */
#include "menus/LinkSettings.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"
#include "platform/system/OpenAddress.h"

namespace game {
namespace {

constexpr std::string_view kKeys[] = {LinkSettings::kGameStorePage,
                                      LinkSettings::kDeveloperStorePage, LinkSettings::kSocialPage,
                                      LinkSettings::kVideoChannel, LinkSettings::kPrivacyPolicy};

// Where the key `"key"` stands in the text, to point a message at it.
std::string whereKey(const std::string& text, const std::string& key) {
    return platform::JsonText::position(text, platform::JsonText::keyAt(text, key));
}

// The folder is stored beside the settings so that current() can tell when they belong to another
// content folder.
struct Cache {
    std::filesystem::path folder;
    std::unique_ptr<LinkSettings> settings;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

LinkSettings LinkSettings::read(const std::filesystem::path& file, const std::string& shownFile) {
    LinkSettings out;
    // Captures `out` by reference, so each line lands in the object that is returned, even on the
    // early exits below.
    auto problem = [&](std::string line) {
        line = "MENU: " + line;
        platform::Log::error(line);
        out.problems_.push_back(std::move(line));
    };
    std::string text;
    std::string why;
    if (!platform::TextFile::read(file, shownFile, platform::TextFile::kMaxSmallBytes, text, why)) {
        problem("cannot read " + why + "; the outbound links do nothing");
        return out;
    }
    // Checked by the game's own parse first (it never throws, and refuses deep nesting and
    // numbers beyond range); then read again in the order of the file, so the lines come in
    // the order a reader meets them.
    nlohmann::json checked;
    if (!platform::JsonText::parse(shownFile, text, checked, why)) {
        problem(why + "; the outbound links do nothing");
        return out;
    }
    // With exceptions turned off, a failed parse comes back as a discarded value, which has to be
    // tested before the document is used.
    nlohmann::ordered_json doc = nlohmann::ordered_json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problem(shownFile + ": cannot be read; the outbound links do nothing");
        return out;
    }
    if (!doc.is_object()) {
        problem(shownFile +
                ": expects an object of link names and addresses; the outbound "
                "links do nothing");
        return out;
    }
    for (const auto& [key, value] : doc.items()) {
        bool known = false;
        for (std::string_view k : kKeys) {
            known = known || k == key;
        }
        if (!known) {
            // "comment" is let through silently, so the file can carry a note of its own.
            if (key != "comment") {
                problem(shownFile + ":" + whereKey(text, key) + ": unknown link \"" +
                        platform::Log::printable(key, platform::Log::kMaxQuotedBytes) +
                        "\" (the links are gameStorePage, developerStorePage, socialPage, "
                        "videoChannel and privacyPolicy)");
            }
            continue;
        }
        // A wrong type or a refused address costs just this one link; the loop goes on with the
        // rest.
        if (!value.is_string()) {
            problem(shownFile + ":" + whereKey(text, key) + ": \"" + key +
                    "\" expects an address in quotes; that link does nothing");
            continue;
        }
        const std::string address = value.get<std::string>();
        const std::string refusal = platform::addressRefusal(address);
        if (!refusal.empty()) {
            problem(shownFile + ":" + whereKey(text, key) + ": \"" + key +
                    "\" cannot be opened: " + refusal + "; that link does nothing");
            continue;
        }
        out.addresses_.emplace(key, address);
    }
    // Looks in the document, not in addresses_, so a key that is present but was rejected above
    // does not get a second line.
    for (std::string_view k : kKeys) {
        if (!doc.contains(k)) {
            problem(shownFile + ": no \"" + std::string(k) + "\"; that link does nothing");
        }
    }
    return out;
}

// The reference stays valid until forget() or a call under a different content folder replaces the
// object, so use it at once and do not store it. With no engine running the folder is empty and
// the path is relative to the working directory.
const LinkSettings& LinkSettings::current() {
    Cache& c = cache();
    platform::Engine* engine = platform::Engine::tryCurrent();
    const std::filesystem::path folder =
        engine != nullptr ? engine->contentDir() : std::filesystem::path();
    if (!c.settings || c.folder != folder) {
        c.folder = folder;
        c.settings = std::make_unique<LinkSettings>(
            read(folder / "settings" / "links.json", "content/settings/links.json"));
    }
    return *c.settings;
}

void LinkSettings::forget() {
    cache().settings.reset();
}

std::string LinkSettings::address(std::string_view key) const {
    // The map's std::less<> allows this lookup by string_view without building a string.
    auto it = addresses_.find(key);
    return it == addresses_.end() ? std::string() : it->second;
}

bool LinkSettings::open(std::string_view key) const {
    const std::string a = address(key);
    // Missing and refused keys both end here, before the platform is asked.
    if (a.empty()) {
        return false;
    }
    return platform::openAddress(a);
}

}  // namespace game
