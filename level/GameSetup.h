#pragma once

#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Signal.h"
#include "platform/core/Task.h"
#include "platform/render/Material.h"

namespace platform {
class AudioSource;
class Button;
class Image;
class MotorbikeController;
class Text;
}  // namespace platform

namespace game {

/// The rules of one played level, on the level scene's object "MainCamera": set-up from the
/// menus' choices, the briefing, the countdown, the remaining-targets text, the fail and success
/// rules, the reward and the opening of the next level and mission, and the operations that the
/// level's panels are bound to. Others reach it by looking "MainCamera" up and taking this.
class GameSetup : public platform::Component {
public:
    // Panels and play-screen objects, assigned in the scene.
    platform::Ref<platform::SceneObject> howToPlay;
    platform::Ref<platform::SceneObject> loading;
    platform::Ref<platform::SceneObject> successDialogue;
    platform::Ref<platform::SceneObject> timeUpDialogue;
    platform::Ref<platform::SceneObject> missionStatementDialogue;
    platform::Ref<platform::SceneObject> pauseButton;
    platform::Ref<platform::SceneObject> pauseDialogue;
    /// Shown for a crash result; nothing raises `isCrashed` yet, so it stays hidden.
    platform::Ref<platform::SceneObject> crashDialogue;
    platform::Ref<platform::SceneObject> gameOverDialogue;
    platform::Ref<platform::SceneObject> nativeAdPanel;
    /// Shown and hidden as one group by ShowUI and HideUI.
    std::vector<platform::Ref<platform::SceneObject>> GamePlayObjects;
    platform::Ref<platform::SceneObject> nativeAdCamera;
    platform::Ref<platform::Text> targetText;
    platform::Ref<platform::Text> motivationText;
    std::vector<platform::Ref<platform::Text>> cashText;
    /// The level's time limit in seconds; levels 1 to 15 replace it at level start.
    float maxTime = 100;
    platform::Ref<platform::Image> timeProgressBar;
    int rewardedCash = 100;
    platform::Ref<platform::SceneObject> swipeSprite;
    bool isTimeCount = false;
    platform::AudioClip levelComplete;
    platform::AudioClip levelFail;
    platform::AudioClip gamePlay;
    /// The name of the level's music clip, loaded into `gamePlay` at level start: each city
    /// has its own tune.
    std::string music = "gamePlay";
    platform::Ref<platform::Text> levelNoText;
    platform::Ref<platform::Text> missionStatement;
    int maxTarget = 0;
    /// Rider skins (texture names), indexed by rider.
    std::vector<std::string> playerTextures;
    platform::MaterialRef playerMaterial;
    platform::Ref<platform::SceneObject> player;
    int level1totals = 0;
    std::vector<platform::Ref<platform::Button>> rewardedVideoBtn;

    // The level's process-wide values.
    /// Time still left, in seconds (in spite of its name).
    static float timePassed;
    static bool isLevelFinish;
    static bool gameOver;
    /// While set the Back key does not pause.
    static bool pauseActive;
    /// The result latch: a result may still be shown.
    static bool adShow;
    static int levelNo;
    /// The rider controls' nitro offer has been dealt with.
    static bool Nos_once;
    /// A crash result is due. Nothing raises it yet; the level start clears it.
    static bool isCrashed;

    static void describe(platform::TypeInfo<GameSetup>& t);

    void awake() override;
    void onEnable() override;
    void start() override;
    void update() override;
    void onDisable() override;

    /// The quota is met; the success result follows after `timeDelay` seconds.
    void LevelFinish(float timeDelay);
    /// The rider has died; the game-over result follows after `timeDelay` seconds.
    void GameOver(float timeDelay);
    void HideUI();
    void ShowUI();

    // Button operations.
    void btn_Play();
    void Pause();
    void Resume();
    void HowToPlay();
    void btn_main();
    void ChangeScene(int sceneNo);
    void btn_next();
    void btn_restart();
    void CoinsDeduction(int coinsDeduction);
    void HealthIncrement(int health);
    void ShowRewardedVideo();
    void RewardedVideoCompleted();
    void RewardedVideoLoaded();
    void ButtonCheck();
    void BikeShift(bool Shifting);

private:
    platform::Task LevelFinishDelay(float timeDelay);
    platform::Task GameOverDelay(float timeDelay);
    platform::Task WaitForSceneToLoad();
    void click();
    void playOnce(const platform::AudioClip& clip);
    void show(const platform::Ref<platform::SceneObject>& object, bool visible);
    void countLevelOneTry(const char* what);
    void enableAiCars();

    bool timeUp = false;
    platform::Ref<platform::AudioSource> audioSource;
    platform::AudioClip buttonSound;
    /// The motorbike controller whose shift input BikeShift writes; never assigned in the
    /// levels, so the operation reaches no bike there (the rider's controls drive the bike's
    /// shift through BikeUIControls.BikeShift instead).
    platform::Ref<platform::MotorbikeController> bikeScript;
    platform::Signal<>::Token rewardedToken_ = 0;
};

}  // namespace game
