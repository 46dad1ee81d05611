/*
 * Keeps notices in a queue whose front is the one on screen, with left_ holding that one's
 * remaining time.
 */
#include "platform/ui/NoticeBoard.h"

#include <algorithm>

#include "platform/ui/Gui.h"

namespace platform {

void NoticeBoard::post(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) {
        if (!text.empty()) {
            queue_.push_back(text);
        }
    }
}

void NoticeBoard::advance(double realSeconds) {
    if (queue_.empty()) {
        return;
    }
    left_ -= std::max(realSeconds, 0.0);
    if (left_ <= 0) {
        // Time beyond the end is dropped, so one call moves on by one notice at the most, however
        // long the frame was.
        queue_.pop_front();
        left_ = kSeconds;
    }
}

void NoticeBoard::draw(Gui& gui) const {
    if (queue_.empty()) {
        return;
    }
    const glm::vec2 screen = gui.screenSize();
    const float height = std::max(screen.y * 0.07f, 28.0f);
    // On a 1920x1080 screen the height is 75.6, so the width is 1209.6, between the 960 minimum
    // and the 1536 cap.
    const float width = std::min(screen.x * 0.8f, std::max(screen.x * 0.5f, height * 16.0f));
    const GuiRect plate{(screen.x - width) * 0.5f, screen.y * 0.04f, width, height};
    const float margin = height * 0.2f;
    gui.box(plate, glm::vec4(0.05f, 0.05f, 0.05f, 0.82f));
    gui.label(
        {plate.x + margin, plate.y + margin, plate.width - 2 * margin, plate.height - 2 * margin},
        queue_.front());
}

const std::string& NoticeBoard::current() const {
    static const std::string none;
    return queue_.empty() ? none : queue_.front();
}

}  // namespace platform
