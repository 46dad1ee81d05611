/*
 * Works out where the program keeps its data, makes sure that folder exists and builds file paths
 * inside it. open uses the caller's path or, when that is empty, defaultPath, which tries
 * XDG_DATA_HOME, then HOME, then the user database. The chosen path is normalised, created and
 * checked before a DataFolder is returned. Failures come back as an empty optional, with the
 * reason in `error` if the caller passed one.
 */
#include "platform/store/DataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cassert>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

// `error` may be null, for callers that just want to know whether the call worked.
void setError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// An environment value that can name a folder: set, not empty, absolute.
std::optional<fs::path> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    fs::path path(value);
    // A relative value is treated as if it were unset, so the data folder does not depend on the
    // directory the program was started from.
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

// HOME can be missing under some service managers and in stripped-down shells; the user
// database still knows the account's home folder.
std::optional<fs::path> accountHome() {
    // sysconf returns -1 when the system sets no fixed limit, so a fixed buffer size stands in.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return value of 0 and a null `found`, so both have to be
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::nullopt;
    }
    // pw_dir points into `buffer`, which ends with this function, so the text is copied into a
    // path here.
    return fs::path(found->pw_dir);
}

}  // namespace

std::optional<fs::path> DataFolder::defaultPath(std::string* error) {
    if (std::optional<fs::path> xdg = absoluteEnv("XDG_DATA_HOME")) {
        // XDG_DATA_HOME already names a data directory, so the folder goes straight under it,
        // while a home folder first gets .local/share added.
        return (*xdg / kFolderName).lexically_normal();
    }
    std::optional<fs::path> home = absoluteEnv("HOME");
    if (!home) {
        home = accountHome();
    }
    if (!home) {
        setError(error,
                 "DATA: cannot find a data folder: XDG_DATA_HOME and HOME are unset and the "
                 "account has no home folder; pass --data-dir");
        return std::nullopt;
    }
    return (*home / ".local" / "share" / kFolderName).lexically_normal();
}

std::optional<DataFolder> DataFolder::open(const fs::path& overridePath, std::string* error) {
    fs::path path;
    if (!overridePath.empty()) {
        // The error_code forms are used so that a failure becomes an empty result with a message
        // and not an exception.
        std::error_code ec;
        path = fs::absolute(overridePath, ec);
        if (ec) {
            setError(error, "DATA: cannot resolve the data folder " + overridePath.string() + ": " +
                                ec.message());
            return std::nullopt;
        }
        path = path.lexically_normal();
    } else {
        std::optional<fs::path> found = defaultPath(error);
        if (!found) {
            return std::nullopt;
        }
        path = std::move(*found);
    }
    // "a/b/" normalises to "a/b/" with an empty last part; drop it so path() reads cleanly.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path()) {
        path = path.parent_path();
    }

    std::error_code ec;
    fs::create_directories(path, ec);
    if (ec) {
        setError(error,
                 "DATA: cannot create the data folder " + path.string() + ": " + ec.message());
        return std::nullopt;
    }
    // create_directories succeeds quietly when something that is not a folder sits there.
    if (!fs::is_directory(path, ec)) {
        setError(error, "DATA: the data folder " + path.string() + " exists but is not a folder");
        return std::nullopt;
    }
    return DataFolder(std::move(path));
}

fs::path DataFolder::file(std::string_view name) const {
    fs::path relative(name);
    // Names must be relative because joining an absolute one with / would discard path_
    // altogether. The file itself is neither created nor looked for.
    assert(!name.empty() && relative.is_relative() && "data folder files are named relatively");
    return path_ / relative;
}

}  // namespace platform
