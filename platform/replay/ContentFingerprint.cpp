/*
 * Lists the folder's files, sorts them by relative name, and folds each one's name, size and own
 * digest into a single hash. Contents pass through a fixed buffer of 1 MiB, so a large asset is
 * not held in memory whole.
 */
#include "platform/replay/ContentFingerprint.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "platform/replay/StableHash.h"

namespace platform {

bool ContentFingerprint::compute(const std::filesystem::path& folder, ContentFingerprint& out,
                                 std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::pair<std::string, fs::path>> files;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec);
    if (ec) {
        error = "cannot read the content folder " + folder.string() + ": " + ec.message();
        return false;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) {
            error = "cannot read the content folder " + folder.string() + ": " + ec.message();
            return false;
        }
        if (it->is_regular_file(ec)) {
            files.emplace_back(fs::relative(it->path(), folder, ec).generic_string(), it->path());
        }
    }
    // Directory iteration has no set order and the hash depends on order, so without the sort
    // equal folders could give different fingerprints.
    std::sort(files.begin(), files.end());
    StableHash hash;
    std::vector<char> buffer(1 << 20);
    // Reset only after the listing is done. If a file then fails to open, out keeps the counts so
    // far with a zero hash, so it is valid only when true is returned.
    out = {};
    for (const auto& [name, path] : files) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot read " + path.string();
            return false;
        }
        StableHash file;
        std::uint64_t size = 0;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            auto n = static_cast<std::size_t>(in.gcount());
            file.bytes(buffer.data(), n);
            size += n;
        }
        hash.text(name).u64(size).u64(file.digest());
        ++out.files;
        out.bytes += size;
    }
    out.hash = hash.digest();
    return true;
}

}  // namespace platform
