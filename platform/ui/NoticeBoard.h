#pragma once

#include <deque>
#include <string>
#include <vector>

namespace platform {

class Gui;

/// The engine's notices on screen: one at a time, each for kSeconds of real time (a paused game
/// still counts them down), in the order they were posted, over whatever the scene draws. Drawn
/// as immediate-mode items, so the interface renderer shows them and tests read them back.
class NoticeBoard {
public:
    static constexpr double kSeconds = 6.0;

    /// Queues notices behind the one on screen.
    void post(const std::vector<std::string>& texts);
    /// Counts the one on screen down by `realSeconds` and moves on to the next when it is over.
    void advance(double realSeconds);
    /// Adds the notice on screen, if any, to this frame's pass: a dark plate across the top
    /// middle of the screen with the text on it.
    void draw(Gui& gui) const;

    /// The text on screen now; empty when there is none.
    const std::string& current() const;

private:
    std::deque<std::string> queue_;
    double left_ = kSeconds;
};

}  // namespace platform
