#include "menus/TextTyping.h"

#include <charconv>
#include <cmath>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/Text.h"

namespace game {

namespace {

// Characters are counted as UTF-8 code points, so a letter outside ASCII (a scene's own text)
// is typed whole in one tick.
std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// The bytes of code point `index` of `s`; empty past the end.
std::string_view codePointAt(std::string_view s, std::size_t index) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < s.size(); ++seen) {
        std::size_t end = i + 1;
        while (end < s.size() && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) {
            ++end;
        }
        if (seen == index) {
            return s.substr(i, end - i);
        }
        i = end;
    }
    return {};
}

}  // namespace

void TextTyping::describe(platform::TypeInfo<TextTyping>& t) {
    t.field("clip", &TextTyping::clip)
        .field("StoryText", &TextTyping::StoryText)
        .field("l", &TextTyping::l)
        .field("StoryBoard", &TextTyping::StoryBoard)
        .field("audioSource", &TextTyping::audioSource)
        .field("isMissionTyping", &TextTyping::isMissionTyping)
        .operation("Skip", &TextTyping::Skip);
}

std::optional<std::string_view> TextTyping::storyFor(int sceneNumber) {
    switch (sceneNumber) {
        case 1:
            return "Cop: Where is MR. RB \nPrisoner: He is in the city club, catch him if u can.";
        case 2:
            return "Cop: Mr. RB finally you are busted.";
        case 6:
            return "Cop: Your brother is involved in drug dealing? \nRB: yes.\nCop: where he "
                   "is?\nRB: you can find him on country side sea port.\n";
        case 9:
            return "Mr. RB's brother is arrested";
        case 16:
            return "Cop: Who is involved in explosives smuggling.\nRB: Dr. jay\nCOP: where we can "
                   "find him\nRB: Main city buliding";
        case 17:
            return "Explosives smuggling accused person is arrested";
        default:
            return std::nullopt;
    }
}

std::optional<int> TextTyping::sceneNumberOf(std::string_view sceneName) {
    if (sceneName.size() <= 5) {
        return std::nullopt;
    }
    std::string_view tail = sceneName.substr(5);
    if (tail.front() == '+') {
        tail.remove_prefix(1);
    }
    int value = 0;
    auto [end, ec] = std::from_chars(tail.data(), tail.data() + tail.size(), value);
    if (ec != std::errc() || end != tail.data() + tail.size() || tail.empty()) {
        return std::nullopt;
    }
    return value;
}

void TextTyping::start() {
    if (!audioSource) {
        audioSource = getComponent<platform::AudioSource>();
    }
    const std::string& name = engine().scenes().currentName();
    std::optional<int> number = sceneNumberOf(name);
    if (!number) {
        platform::Log::error("TextTyping: the scene name \"" + name +
                             "\" does not end in a level number after its first five letters; "
                             "no story is typed");
        return;
    }
    if (std::optional<std::string_view> story = storyFor(*number)) {
        StoryText = std::string(*story);
    }
    StartMissionMessage(kTypingInterval, StoryText);
}

void TextTyping::update() {
    if (isMissionTyping) {
        // Asked again every frame; the first to come due hides the panel, and hiding ends the
        // ones still waiting.
        invoke("Skip", 1.0);
    }
}

void TextTyping::StartMissionMessage(float showtime, std::string str) {
    stopTimedSteps();
    if (StoryBoard) {
        StoryBoard->object().setActive(true);
    }
    isMissionTyping = false;
    startCoroutine(typing(showtime, std::move(str)));
}

void TextTyping::Skip() {
    object().setActive(false);
}

platform::Task TextTyping::typing(float showtime, std::string str) {
    const std::size_t length = codePointCount(str);
    // The interval as it was written (0.1, not the float just above it), so that six frames
    // of 1/60 s make one tick rather than seven.
    const double interval = std::nearbyint(static_cast<double>(showtime) * 1e6) / 1e6;
    while (!isMissionTyping) {
        co_await platform::seconds(interval);
        if (audioSource && clip) {
            audioSource->playOneShot(clip);
        }
        if (l >= 0 && static_cast<std::size_t>(l) >= length) {
            isMissionTyping = true;
            co_return;
        }
        // The length comes from the text being typed, the characters from StoryText (they are
        // the same text unless a caller passes another one).
        if (l >= 0 && StoryBoard) {
            StoryBoard->text += codePointAt(StoryText, static_cast<std::size_t>(l));
        }
        l += 1;
    }
}

}  // namespace game
