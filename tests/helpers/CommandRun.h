#pragma once

#include <filesystem>
#include <string>

namespace test {

/// What a command printed and how it ended.
struct CommandRun {
    /// The exit code; 128 and the signal's number when a signal ended it; -1 when it could not
    /// be started.
    int code = -1;
    std::string output;
};

/// Runs `command` in the shell and collects what it writes to its standard output, byte for
/// byte (the command redirects its standard error as it likes).
CommandRun runCommand(const std::string& command);

/// Runs the moto-pursuit binary with `args` (each already quoted for the shell) on SDL's dummy
/// sound driver, its standard error joined to its output. `before` stands in front of the
/// binary in the command: more of its environment, a time limit.
CommandRun runGame(const std::string& args, const std::string& before = "");

/// The whole of `file` as written (empty when it cannot be read): for comparing what a tool
/// wrote with the committed copy.
std::string readText(const std::filesystem::path& file);

/// `path` in single quotes for the shell.
std::string quoted(const std::filesystem::path& path);

}  // namespace test
