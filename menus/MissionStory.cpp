/*
 * Plays a story board: up to four sets of voice clips and captions, shown over a row of pictures.
 * `imageCount` and `audioCount` mark the current picture and clip, and `nextSound` says that a
 * clip is due. The update starts the due clip and a clipDelay coroutine; when the wait ends, the
 * coroutine moves the counters on and raises the flag again. After the last clip of the last
 * picture, update calls SkipBtn, the same exit the player can use. The clips must be loaded in
 * start before the first update reads them.
 */
#include "menus/MissionStory.h"

#include <algorithm>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/RenderAssets.h"
#include "platform/ui/Image.h"

namespace game {

namespace {

void show(const platform::Ref<platform::SceneObject>& object, bool visible) {
    if (object) {
        object->setActive(visible);
    }
}

}  // namespace

void MissionStory::describe(platform::TypeInfo<MissionStory>& t) {
    t.field("audioClip1", &MissionStory::audioClip1)
        .field("audioClip2", &MissionStory::audioClip2)
        .field("audioClip3", &MissionStory::audioClip3)
        .field("audioClip4", &MissionStory::audioClip4)
        .field("text1", &MissionStory::text1)
        .field("text2", &MissionStory::text2)
        .field("text3", &MissionStory::text3)
        .field("text4", &MissionStory::text4)
        .field("text", &MissionStory::text)
        .field("audioClip", &MissionStory::audioClip)
        .field("Images", &MissionStory::Images)
        .field("audioSource", &MissionStory::audioSource)
        .field("imageCount", &MissionStory::imageCount)
        .field("audioCount", &MissionStory::audioCount)
        .field("nextSound", &MissionStory::nextSound)
        .field("MainCamera", &MissionStory::MainCamera)
        .field("missingClipSeconds", &MissionStory::missingClipSeconds)
        .operation("SkipBtn", &MissionStory::SkipBtn);
}

// The counters and the flag are registered fields, so they are reset here whatever values the
// layout gave them.
void MissionStory::start() {
    engine().time().setTimeScale(1);
    imageCount = 0;
    audioCount = 0;
    nextSound = true;
    // A player on the same object wins over the one assigned in the layout.
    if (auto* own = getComponent<platform::AudioSource>()) {
        audioSource = own;
    }
    const std::string where = "STORY: \"" + object().path() + "\": ";
    if (!audioSource) {
        platform::Log::warning(where +
                               "no audio source to play the voices; the captions keep "
                               "their clips' times");
    }
    loadClips();

    // Pictures that cannot be shown: reported once, and the board goes on without them.
    platform::RenderAssets assets(engine().contentDir());
    for (std::size_t i = 0; i < Images.size(); ++i) {
        const platform::SceneObject* picture = Images[i].get();
        if (picture == nullptr) {
            platform::Log::error(where + "picture " + std::to_string(i + 1) +
                                 " is missing; its clips play without it");
            continue;
        }
        auto* image = picture->getComponent<platform::Image>();
        // A picture file that is not found has its name cleared and a dark grey set, so the frame
        // is still drawn as a plain panel behind the captions.
        if (image != nullptr && !image->sprite.empty() && !assets.textureFile(image->sprite)) {
            platform::Log::error(where + "picture " + std::to_string(i + 1) + " (\"" +
                                 image->sprite + "\") is not under content/textures; its frame " +
                                 "shows without it");
            image->sprite.clear();
            image->color = {0.12f, 0.12f, 0.14f, 1};
        }
    }
    // Only four clip and caption lists exist, so the check stops at the fourth picture even if
    // there are more.
    for (int p = 0; p < 4 && p < static_cast<int>(Images.size()); ++p) {
        const std::size_t clips = clipsOf(p).size();
        const std::size_t captions = captionsOf(p).size();
        // Without a clip no clipDelay starts, so nothing moves the counters on. The last picture
        // is left out of the warning because its empty list already equals an `audioCount` of 0,
        // and the board ends by itself.
        if (clips == 0 && p + 1 < static_cast<int>(Images.size())) {
            platform::Log::warning(where + "picture " + std::to_string(p + 1) +
                                   " has no clip, so the board stays on it until skipped");
        }
        if (captions < clips) {
            platform::Log::warning(where + "picture " + std::to_string(p + 1) + " has " +
                                   std::to_string(clips) + " clips but " +
                                   std::to_string(captions) + " captions");
        }
    }
}

// Clearing each list first keeps a second call from doubling the clips.
void MissionStory::loadClips() {
    const std::vector<std::string>* names[4] = {&audioClip1, &audioClip2, &audioClip3, &audioClip4};
    for (int p = 0; p < 4; ++p) {
        loaded_[p].clear();
        for (const std::string& name : *names[p]) {
            std::string error;
            platform::AudioClip clip = platform::AudioClip::tryLoad(name, error);
            if (!clip) {
                platform::Log::error("STORY: \"" + object().path() + "\": picture " +
                                     std::to_string(p + 1) + ": " + error + "; its caption stays " +
                                     "up " + std::to_string(static_cast<int>(missingClipSeconds)) +
                                     " s");
            }
            // A clip that failed to load is added too, as an empty entry. Captions are matched by
            // index, so leaving out the second of three clips would put the third voice under the
            // second caption.
            loaded_[p].push_back(clip);
        }
    }
}

// Clamps the index to the four lists: -1 gives the first and 5 gives the fourth.
const std::vector<platform::AudioClip>& MissionStory::clipsOf(int picture) const {
    return loaded_[std::min(std::max(picture, 0), 3)];
}

const std::vector<platform::Ref<platform::SceneObject>>& MissionStory::captionsOf(
    int picture) const {
    switch (std::min(std::max(picture, 0), 3)) {
        case 0:
            return text1;
        case 1:
            return text2;
        case 2:
            return text3;
        default:
            return text4;
    }
}

void MissionStory::update() {
    const int pictures = static_cast<int>(Images.size());
    // 1. The last clip of the last picture has ended. Until the first copy below there is no
    // current clip array, so a board cannot end on its first frame.
    if (imageCount + 1 == pictures && hasAudioClip &&
        audioCount == static_cast<int>(audioClip.size())) {
        // On the last picture clipDelay has no next one to go to, so it leaves `audioCount` equal
        // to the number of clips, for example 3 after three clips. That is the state tested above.
        SkipBtn();
        platform::Log::info("Complete");
    }
    // 2.
    platform::Log::info("AudioCount" + std::to_string(audioCount));
    platform::Log::info("Image Count" + std::to_string(imageCount));
    // 3. The current picture's clips and captions; pictures past the fourth keep the fourth's.
    if (imageCount >= 0 && imageCount <= 3 && pictures > imageCount) {
        // Copied after the end test, so the test still sees the previous frame's list. When the
        // board has just moved to a new picture, `audioCount` is 0 and the old list is not empty,
        // so the board does not end early.
        audioClip = clipsOf(imageCount);
        text = captionsOf(imageCount);
        hasAudioClip = true;
        hasText = true;
    }
    // 4. Show the current picture, its current caption, and start its current clip.
    for (int i = 0; i < pictures; ++i) {
        if (i != imageCount) {
            show(Images[static_cast<std::size_t>(i)], false);
            continue;
        }
        show(Images[static_cast<std::size_t>(i)], true);
        for (int j = 0; j < static_cast<int>(audioClip.size()); ++j) {
            // A clip with no caption of its own gets an empty reference, which `show` skips; the
            // voice still plays.
            const platform::Ref<platform::SceneObject> caption =
                j < static_cast<int>(text.size()) ? text[static_cast<std::size_t>(j)]
                                                  : platform::Ref<platform::SceneObject>();
            if (j != audioCount) {
                show(caption, false);
            } else if (nextSound) {
                show(caption, true);
                // Lowered at once so that each clip starts a single time. If it stayed raised,
                // every frame would restart the sound and add another clipDelay, and the counters
                // would run ahead.
                nextSound = false;
                const platform::AudioClip& clip = audioClip[static_cast<std::size_t>(j)];
                if (audioSource && clip) {
                    audioSource->clip = clip;
                    audioSource->play();
                }
                // The wait follows the clip's length even when there is no audio source, so
                // captions keep their pace in silence. An empty clip holds its caption for
                // `missingClipSeconds`.
                startCoroutine(clipDelay(clip ? clip.length() : missingClipSeconds));
            }
        }
    }
}

// Waits out one clip, then advances. With two pictures of two clips and one clip, the picture and
// clip counters go 0,0 then 0,1 then 1,0 then 1,1, where update ends the board.
platform::Task MissionStory::clipDelay(double duration) {
    if (audioCount >= 0 && audioCount < static_cast<int>(text.size())) {
        show(text[static_cast<std::size_t>(audioCount)], true);
    }
    co_await platform::seconds(duration);
    // There is no further wait below, so the flag and both counters change together before update
    // looks at them again.
    nextSound = true;
    audioCount += 1;
    if (audioCount == static_cast<int>(audioClip.size()) &&
        imageCount + 1 < static_cast<int>(Images.size())) {
        imageCount += 1;
        audioCount = 0;
    }
}

// Reached from the skip control and from update at the end of the story. The main camera is
// switched on before the board's own object is switched off.
void MissionStory::SkipBtn() {
    show(MainCamera, true);
    object().setActive(false);
}

}  // namespace game
