/*
 * Looks clips up by name and joins their names for messages. Lookup goes from strict to loose: the
 * exact name, then the whole name ignoring case, then the part after the last bar ignoring case. A
 * looser pass runs only when the stricter ones found nothing, so "walk" picks "Walk" even beside
 * "Armature|Walk".
 */
#include "platform/anim/AnimationSource.h"

#include <cctype>

namespace platform {
namespace {

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower() is undefined for a negative char, which a UTF-8 byte can be
        // where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

std::string_view afterBar(std::string_view s) {
    std::size_t bar = s.rfind('|');
    // The result is a view into the caller's text, so it must not outlive it.
    return bar == std::string_view::npos ? s : s.substr(bar + 1);
}

}  // namespace

std::shared_ptr<const AnimationClip> AnimationSource::find(std::string_view wanted) const {
    for (const auto& c : clips) {
        if (c->name == wanted) {
            return c;
        }
    }
    for (auto match :
         {+[](std::string_view clip, std::string_view w) { return sameIgnoringCase(clip, w); },
          +[](std::string_view clip, std::string_view w) {
              return sameIgnoringCase(afterBar(clip), w);
          }}) {
        std::shared_ptr<const AnimationClip> found;
        int count = 0;
        for (const auto& c : clips) {
            if (match(c->name, wanted)) {
                found = c;
                ++count;
            }
        }
        if (count == 1) {
            return found;
        }
        if (count > 1) {
            return nullptr;  // ambiguous: only the exact name picks one
        }
    }
    return nullptr;
}

std::string AnimationSource::clipList() const {
    std::string s;
    for (const auto& c : clips) {
        s += (s.empty() ? "" : ", ") + c->name;
    }
    return s.empty() ? "none" : s;
}

}  // namespace platform
