#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace platform {

class Engine;

/// Runs a play script against a running engine: one command a line, `#` starts a comment,
/// commands run between frames. The result is 0 when every `expect` held, 1 when one failed
/// (each failure is printed with the value seen), and 2 when the script itself is broken or a
/// command could not be carried out (a missing object, a scene that does not load...).
class ScriptRunner {
public:
    /// A command that another part of the platform adds ("press", "ads", "expect sound"...).
    /// It gets the words after the command name and returns false with `error` set on failure.
    using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
    /// What an expectation found: whether it held, and what was seen when it did not.
    struct Verdict {
        bool held = false;
        std::string seen;
    };
    /// An expectation: fills `verdict`; returns false (with `error`) only for a broken line.
    using Expectation = std::function<bool(const std::vector<std::string>& args, Verdict& verdict,
                                           std::string& error)>;

    ScriptRunner(Engine& engine, std::ostream& out);

    int runFile(const std::filesystem::path& file);
    int runText(const std::string& text, const std::string& name);

    void addCommand(const std::string& name, Command command);
    /// At most this many frames for the whole script (0, the default: no limit); a script that
    /// would run more stops with exit code 2. For tools that run scripts they did not write.
    void setFrameBudget(long frames) { frameBudget_ = frames; }

    /// Whether a command of that name is known (a tool asks before it uses `autoplay`).
    bool hasCommand(const std::string& name) const { return commands_.contains(name); }
    void addExpectation(const std::string& kind, Expectation expectation);

    /// Splits a line into words; double quotes keep spaces, `\"` and `\\` escape. Returns false
    /// for an unterminated quote.
    static bool tokenize(const std::string& line, std::vector<std::string>& words);
    /// Compares `seen` with `wanted` by `op` (== != < <= > >=): as numbers when both are
    /// numbers, as text otherwise (text only knows == and !=).
    /// Reads a whole word as a number.
    static bool parseNumber(const std::string& word, float& out);
    /// A count of seconds for a command that plays on (wait, hold, joystick): a script plays at
    /// most this long in one command, so a typo cannot make it run for ever.
    static constexpr double kMaxCommandSeconds = 3600;
    /// Reads a count of seconds from 0 to kMaxCommandSeconds.
    static bool parseSeconds(const std::string& word, double& seconds);
    /// Whether `frames` more frames fit the frame budget; false with `error` when they do not.
    bool withinBudget(double frames, std::string& error) const;
    static bool compare(const std::string& seen, const std::string& op, const std::string& wanted,
                        bool& ok, std::string& error);

private:
    struct Line {
        int number;
        std::string text;
        std::vector<std::string> words;
    };

    bool execute(const Line& line, bool& expectationFailed);
    void installBuiltins();

    Engine& engine_;
    std::ostream& out_;
    std::string name_;
    std::size_t logStart_ = 0;
    long frameBudget_ = 0;
    std::uint64_t firstFrame_ = 0;
    std::map<std::string, Command> commands_;
    std::map<std::string, Expectation> expectations_;
};

}  // namespace platform
