#include "platform/system/OpenAddress.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/Log.h"

extern char** environ;

namespace platform {
namespace {

// Longer than any address a menu links to; an argument this long is a mistake.
constexpr std::size_t kMaxAddress = 4096;
constexpr std::size_t kShownInLog = 200;

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}
OpenAddressHook& hookSlot() {
    static OpenAddressHook hook;
    return hook;
}
std::string& programSlot() {
    static std::string program = "xdg-open";
    return program;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The address as a log line can hold it: control bytes escaped, long ones cut.
std::string shown(std::string_view address) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (std::size_t i = 0; i < address.size(); ++i) {
        if (out.size() >= kShownInLog) {
            out += "...";
            break;
        }
        auto c = static_cast<unsigned char>(address[i]);
        if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Waits for the opener in the background so it leaves no zombie; waiting for this one child
// only never takes another part of the program's children from it. Nothing is logged from
// here: the opener reports its own errors on stderr, and the thread may outlive the log.
void reapLater(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // Without a thread the child stays a zombie until the game exits; harmless.
        Log::warning(std::string("SYSTEM: cannot wait for the address opener: ") + e.what());
    }
}

bool spawn(const std::string& program, const std::string& address) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // The opener must not read the game's terminal, nor inherit signals the game blocks or
    // ignores (a browser started with SIGPIPE ignored misbehaves).
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string programArg = program;
    std::string addressArg = address;
    char* argv[] = {programArg.data(), addressArg.data(), nullptr};
    pid_t pid = 0;
    const int err = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        Log::error("SYSTEM: cannot start " + program + " to open " + shown(address) + ": " +
                   std::strerror(err));
        return false;
    }
    Log::info("SYSTEM: opening " + shown(address));
    reapLater(pid);
    return true;
}

}  // namespace

std::string addressRefusal(std::string_view address) {
    if (address.empty()) {
        return "it is empty";
    }
    if (address.size() > kMaxAddress) {
        return "it is longer than " + std::to_string(kMaxAddress) + " characters";
    }
    for (char ch : address) {
        auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f) {
            return c == ' ' ? "it holds a space" : "it holds a control character";
        }
    }
    std::string_view rest;
    if (startsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (startsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return "only http:// and https:// addresses are opened";
    }
    const std::size_t hostEnd = rest.find_first_of("/?#");
    if (rest.substr(0, hostEnd).empty()) {
        return "it names no host";
    }
    return {};
}

bool openAddress(std::string_view address) {
    const std::string why = addressRefusal(address);
    if (!why.empty()) {
        Log::warning("SYSTEM: refused to open " + shown(address) + ": " + why);
        return false;
    }
    OpenAddressHook hook;
    std::string program;
    {
        std::lock_guard lock(settingsMutex());
        hook = hookSlot();
        program = programSlot();
    }
    const std::string text(address);
    if (hook) {
        return hook({program, text});
    }
    return spawn(program, text);
}

OpenAddressHook setOpenAddressHook(OpenAddressHook hook) {
    std::lock_guard lock(settingsMutex());
    OpenAddressHook previous = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return previous;
}

std::string setAddressOpenerProgram(std::string program) {
    std::lock_guard lock(settingsMutex());
    std::string previous = std::move(programSlot());
    programSlot() = std::move(program);
    return previous;
}

}  // namespace platform
