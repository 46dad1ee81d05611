/*
 * Reads a regular file whole, within a byte limit. The file is opened first and then examined
 * through its descriptor, so the checks apply to the very file that is read. The size from fstat
 * sets the first buffer, but the read loop counts for itself and goes on until the end of the
 * file.
 */
#include "platform/core/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/Log.h"

namespace platform {
namespace {

// Rounds up, so a file one byte over a 64 MB limit is reported as 65 MB and not as 64.
std::string megabytes(std::size_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

bool TextFile::read(const std::filesystem::path& file, const std::string& shownName,
                    std::size_t maxBytes, std::string& out, std::string& error) {
    const std::string shown = Log::printable(shownName, 512);
    // Non-blocking, so that opening a FIFO does not wait for a writer; regular files ignore it.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        error = shown + ": " + (err == ENOENT ? std::string("no such file") : std::strerror(err));
        return false;
    }
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = shown + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = shown + ": it is a folder, not a file";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = shown + ": it is not a regular file but a device, a pipe or a socket";
        return false;
    }
    // Refuses an oversized file before any memory is set aside for it.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        error = shown + ": it is " + megabytes(static_cast<std::size_t>(info.st_size)) +
                ", more than the " + megabytes(maxBytes) + " such a file may hold";
        return false;
    }
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            // The file may have grown since fstat: read on, but never past the limit.
            if (text.size() > maxBytes) {
                error = shown + ": it is more than the " + megabytes(maxBytes) +
                        " such a file may hold";
                return false;
            }
            // The one byte beyond the limit lets the loop tell a file of exactly maxBytes, where
            // the next read returns 0, from a longer one. A file reported as empty starts with
            // 4096 bytes here.
            text.resize(std::min(maxBytes + 1, std::max<std::size_t>(text.size() * 2, 4096)));
        }
        ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) {
                continue;
            }
            error = shown + ": " + std::strerror(errno);
            return false;
        }
        if (got == 0) {
            break;
        }
        have += static_cast<std::size_t>(got);
    }
    if (have > maxBytes) {
        error = shown + ": it is more than the " + megabytes(maxBytes) + " such a file may hold";
        return false;
    }
    // Cuts off the unused part of the buffer; `out` is assigned only now, so a failed read leaves
    // it as it was.
    text.resize(have);
    out = std::move(text);
    return true;
}

}  // namespace platform
