/*
 * Converts a list of keys and int values to JSON text and back. On the way in, read() loads the
 * text with a size limit and parse() checks it step by step, replacing the caller's list only
 * after the last check. On the way out, write() takes its text from format(), fills a temporary
 * file and renames it over the target. The functions keep no state between calls; those that can
 * refuse return false with a message in `error`.
 */
#include "platform/store/ProgressFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/TextFile.h"

namespace platform {
namespace {

using nlohmann::json;

std::string badKey(const std::string& key) {
    if (key.empty()) {
        return "a key is empty";
    }
    // Counts bytes, not characters: 100 two-byte letters make exactly 200 and pass, while 201
    // bytes do not.
    if (key.size() > ProgressFile::kMaxKeyBytes) {
        return "a key is " + std::to_string(key.size()) + " bytes long, more than " +
               std::to_string(ProgressFile::kMaxKeyBytes);
    }
    // Unsigned, so that the bytes from 0x80 up in UTF-8 text do not turn negative and fall below
    // 0x20.
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) {
            return "the key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                   "\" holds a control character";
        }
    }
    return {};
}

// Writes all of `text` to `fd`; false with errno set otherwise.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write() may take only part of the text, so each call goes on from `done`; after EINTR
        // the same part is tried again.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool ProgressFile::parse(const std::string& shownFile, std::string_view text, Values& values,
                         std::string& error) {
    const std::string file = Log::printable(shownFile, 512);
    json doc;
    if (!JsonText::parseStrict(shownFile, text, doc, error)) {
        return false;
    }
    auto at = [&](const std::string& key) {
        return file + ":" + JsonText::position(text, JsonText::keyAt(text, key)) + ": ";
    };
    if (!doc.is_object()) {
        error =
            file + ":1:1: a progress file holds one object {\"format\", \"version\", \"values\"}";
        return false;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "format" && key != "version" && key != "values" && key != "comment") {
            error = at(key) + "unknown key \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                    "\" (allowed: format, version, values, comment)";
            return false;
        }
    }
    // contains() comes before each lookup because doc[...] on a non-const json inserts a missing
    // key, and the type test before get() avoids an exception on a wrong type. A missing key has
    // no position in the text, so its error points at 1:1.
    if (!doc.contains("format") || !doc["format"].is_string() ||
        doc["format"].get<std::string>() != kFormat) {
        error = (doc.contains("format") ? at("format") : file + ":1:1: ") +
                "\"format\" must be \"" + std::string(kFormat) + "\"" +
                (doc.contains("format") ? ", got " + JsonText::shown(doc["format"]) : "");
        return false;
    }
    // nlohmann holds 1.0 as a floating-point number, so it is refused although it equals 1.
    if (!doc.contains("version") || !doc["version"].is_number_integer() ||
        doc["version"].get<std::int64_t>() != kVersion) {
        error = (doc.contains("version") ? at("version") : file + ":1:1: ") +
                "\"version\" must be " + std::to_string(kVersion) +
                (doc.contains("version") ? ", got " + JsonText::shown(doc["version"]) : "");
        return false;
    }
    if (doc.contains("comment") && !doc["comment"].is_string()) {
        error = at("comment") + "\"comment\" must be a string";
        return false;
    }
    if (!doc.contains("values") || !doc["values"].is_object()) {
        error = (doc.contains("values") ? at("values") : file + ":1:1: ") +
                "\"values\" must be an object of keys and whole numbers";
        return false;
    }
    const json& list = doc["values"];
    if (list.size() > kMaxKeys) {
        error = at("values") + "\"values\" holds " + std::to_string(list.size()) +
                " keys, more than " + std::to_string(kMaxKeys);
        return false;
    }
    Values read;
    read.reserve(list.size());
    for (const auto& [key, value] : list.items()) {
        if (std::string why = badKey(key); !why.empty()) {
            error = at(key) + why;
            return false;
        }
        const bool whole = value.is_number_integer();
        // The unsigned test must come first: 18446744073709551615 read as int64 would become -1
        // and pass the range test. A value such as 1.5 already fails `whole`, so get() is reached
        // only for integers.
        const bool fits =
            whole &&
            !(value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT_MAX)) &&
            value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
        if (!fits) {
            error = at(key) + "the value of \"" + Log::printable(key, Log::kMaxQuotedBytes) +
                    "\" must be a whole number from -2147483648 to 2147483647, got " +
                    JsonText::shown(value);
            return false;
        }
        read.emplace_back(key, static_cast<int>(value.get<std::int64_t>()));
    }
    std::sort(read.begin(), read.end());
    values = std::move(read);
    return true;
}

bool ProgressFile::read(const std::filesystem::path& file, Values& values, std::string& error) {
    std::string text;
    if (!TextFile::read(file, file.string(), TextFile::kMaxSmallBytes, text, error)) {
        return false;
    }
    return parse(file.string(), text, values, error);
}

// Sorts a copy, so the same entries in any order give the same text.
std::string ProgressFile::format(const Values& values) {
    Values sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::string text = "{\n  \"format\": \"" + std::string(kFormat) +
                       "\",\n  \"version\": " + std::to_string(kVersion) + ",\n  \"values\": {";
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Each entry brings the line break before it, with a comma from the second on, so none
        // trails the last. dump() quotes and escapes the key.
        text += (i == 0 ? "\n    " : ",\n    ") + json(sorted[i].first).dump() + ": " +
                std::to_string(sorted[i].second);
    }
    text += sorted.empty() ? "}\n}\n" : "\n  }\n}\n";
    return text;
}

bool ProgressFile::write(const std::filesystem::path& file, const Values& values,
                         std::string& error) {
    const std::string shown = Log::printable(file.string(), 512);
    std::error_code ec;
    // The file is replaced by a rename, so a link is followed to the file it names first, and
    // anything but a regular file (a folder, a device) is refused rather than replaced.
    std::filesystem::path target = file;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec))) {
        target = std::filesystem::weakly_canonical(file, ec);
        if (ec) {
            error = shown + ": cannot follow the link: " + ec.message();
            return false;
        }
    }
    // A missing target passes both tests below, since it is about to be created.
    const auto status = std::filesystem::status(target, ec);
    if (std::filesystem::is_directory(status)) {
        error = shown + ": it is a folder, not a file";
        return false;
    }
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        error = shown + ": it is not a regular file (a device or a pipe), so it is not replaced";
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // Lies in the target's own folder so that the rename stays within one file system. mkstemp
    // replaces the six X's in place, so `temp` then holds the real name, for instance
    // .save.json.a1B2c3 for save.json.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = shown + ": cannot write beside it: " + std::strerror(errno);
        return false;
    }
    const std::string text = format(values);
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved before close() can overwrite the errno of a failed write or flush.
    int err = errno;
    // close() stands first so that the descriptor is closed even after a failure.
    ok = ::close(fd) == 0 && ok;
    // Up to this point the old file is untouched; on failure only the temporary file is deleted.
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = shown + ": cannot write it: " + std::strerror(err);
        return false;
    }
    // The rename itself reaches the disk with the folder.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new file is already in place, so a folder that cannot be opened or flushed
    // does not count as a failed write.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace platform
