#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace platform {
class AudioSource;
}

namespace game {

/// The picture-and-voice story board: up to four pictures in turn; each picture's voice clips
/// play one after another, each with its caption shown from the start of its clip; after the
/// last clip of the last picture (or on SkipBtn) the scene's main camera is switched on and the
/// board hides itself.
///
/// Clips are named in the scene ("voiceStory1Cop") and loaded when the board starts. A clip or a
/// picture that is missing is reported with one line and the board goes on: a missing clip keeps
/// its caption up for `missingClipSeconds`, a missing picture shows its frame without the picture.
class MissionStory : public platform::Component {
public:
    /// The voice clips of pictures 1 to 4, in playing order.
    std::vector<std::string> audioClip1;
    std::vector<std::string> audioClip2;
    std::vector<std::string> audioClip3;
    std::vector<std::string> audioClip4;
    /// The captions of pictures 1 to 4; caption j belongs to clip j.
    std::vector<platform::Ref<platform::SceneObject>> text1;
    std::vector<platform::Ref<platform::SceneObject>> text2;
    std::vector<platform::Ref<platform::SceneObject>> text3;
    std::vector<platform::Ref<platform::SceneObject>> text4;
    /// The captions of the current picture (a copy of its array); absent until the first frame.
    std::vector<platform::Ref<platform::SceneObject>> text;
    bool hasText = false;
    /// The clips of the current picture (a copy of its array); absent until the first frame.
    std::vector<platform::AudioClip> audioClip;
    bool hasAudioClip = false;
    /// The pictures, in showing order (at most four are served).
    std::vector<platform::Ref<platform::SceneObject>> Images;
    /// Plays the clips; the story's own audio player when it has one.
    platform::Ref<platform::AudioSource> audioSource;
    int imageCount = 0;
    int audioCount = 0;
    /// The current clip may be started.
    bool nextSound = true;
    /// Switched on when the story ends.
    platform::Ref<platform::SceneObject> MainCamera;
    /// How long a caption stays up when its clip is missing.
    float missingClipSeconds = 3;

    static void describe(platform::TypeInfo<MissionStory>& t);

    void start() override;
    void update() override;

    /// Ends the story: the main camera on, the board hidden.
    void SkipBtn();

private:
    const std::vector<platform::AudioClip>& clipsOf(int picture) const;
    const std::vector<platform::Ref<platform::SceneObject>>& captionsOf(int picture) const;
    platform::Task clipDelay(double duration);
    void loadClips();

    // The clips of pictures 1 to 4, loaded at start; an empty clip stands for a missing one.
    std::vector<platform::AudioClip> loaded_[4];
};

}  // namespace game
