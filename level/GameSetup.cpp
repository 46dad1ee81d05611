/*
 * Runs one level from the briefing to its result. awake and start take over the menus' choices and
 * reset the statics, which outlive the component; btn_Play then starts the clock. Results arrive
 * in two steps: LevelFinish or GameOver hides the play screen and starts a delayed task that
 * raises a flag, and update turns that flag, or a clock at zero, into a panel. adShow is the latch
 * between them: update drops it with the first result, and RewardedVideoCompleted sets it again
 * when an ad gives the player another go.
 */
#include "level/GameSetup.h"

#include <memory>

#include "level/GamePlay.h"
#include "level/HealthManager.h"
#include "menus/LevelSelection.h"
#include "menus/MissionSelection.h"
#include "menus/PlayerSelection.h"
#include "platform/ads/AdService.h"
#include "platform/analytics/EngineAnalytics.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Saturating.h"
#include "platform/packages/MotorbikeController.h"
#include "platform/store/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "services/CustomEvent.h"
#include "services/FireBaseAnalyticsManager.h"

namespace game {

float GameSetup::timePassed = 0;
bool GameSetup::isLevelFinish = false;
bool GameSetup::gameOver = false;
bool GameSetup::pauseActive = false;
bool GameSetup::adShow = false;
int GameSetup::levelNo = 0;
bool GameSetup::Nos_once = false;
bool GameSetup::isCrashed = false;

namespace {

void submit(const std::string& name) {
    FireBaseAnalyticsManager::SubmitAnalyticsEvent(std::make_shared<CustomEvent>(name));
}

void reportLevel(const char* event) {
    platform::EngineAnalytics::customEvent(
        event, {{"level", static_cast<std::int64_t>(GameSetup::levelNo)}});
}

// The number comes from LevelSelect, not levelNo: with level 3 selected, "_Paused" gives
// "GamePlay_Level_3_Paused", the same pattern that start spells out for "_Started".
std::string levelEvent(const char* suffix) {
    return "GamePlay_Level_" + std::to_string(LevelSelection::LevelSelect) + suffix;
}

// The line under the success panel, by the coin balance after the reward. The ladder has no band
// for 1,500 to 1,999 coins or for a negative balance; those get the band below them.
const char* rankingLine(int coins) {
    // The tests run upwards and the first match wins, so each needs only an upper bound: 550 fails
    // this one, passes the next and gets the 20% line.
    if (coins < 500)
        return "you are better than 10% users";
    if (coins < 1000)
        return "you are better than 20% users";
    if (coins < 2000)
        return "you are better than 30% users";
    if (coins < 2500)
        return "you are better than 40% users";
    if (coins < 3000)
        return "you are better than 50% users";
    if (coins < 3500)
        return "you are better than 60% users";
    if (coins < 4000)
        return "you are better than 70% users";
    return "you are better than 80% users";
}

platform::Prefs& prefs() {
    return platform::engine().prefs();
}

}  // namespace

void GameSetup::describe(platform::TypeInfo<GameSetup>& t) {
    // The scene's values and the panels' bindings go by these text names, so a renamed C++ member
    // has to keep its string here.
    t.field("howToPlay", &GameSetup::howToPlay)
        .field("loading", &GameSetup::loading)
        .field("successDialogue", &GameSetup::successDialogue)
        .field("timeUpDialogue", &GameSetup::timeUpDialogue)
        .field("missionStatementDialogue", &GameSetup::missionStatementDialogue)
        .field("pauseButton", &GameSetup::pauseButton)
        .field("pauseDialogue", &GameSetup::pauseDialogue)
        .field("crashDialogue", &GameSetup::crashDialogue)
        .field("gameOverDialogue", &GameSetup::gameOverDialogue)
        .field("nativeAdPanel", &GameSetup::nativeAdPanel)
        .field("GamePlayObjects", &GameSetup::GamePlayObjects)
        .field("nativeAdCamera", &GameSetup::nativeAdCamera)
        .field("targetText", &GameSetup::targetText)
        .field("motivationText", &GameSetup::motivationText)
        .field("cashText", &GameSetup::cashText)
        .field("maxTime", &GameSetup::maxTime)
        .field("timeUp", &GameSetup::timeUp)
        .field("timeProgressBar", &GameSetup::timeProgressBar)
        .field("rewardedCash", &GameSetup::rewardedCash)
        .field("audioSource", &GameSetup::audioSource)
        .field("buttonSound", &GameSetup::buttonSound)
        .field("swipeSprite", &GameSetup::swipeSprite)
        .field("isTimeCount", &GameSetup::isTimeCount)
        .field("levelComplete", &GameSetup::levelComplete)
        .field("levelFail", &GameSetup::levelFail)
        .field("gamePlay", &GameSetup::gamePlay)
        .field("music", &GameSetup::music)
        .field("levelNoText", &GameSetup::levelNoText)
        .field("missionStatement", &GameSetup::missionStatement)
        .field("maxTarget", &GameSetup::maxTarget)
        .field("playerTextures", &GameSetup::playerTextures)
        .field("playerMaterial", &GameSetup::playerMaterial)
        .field("player", &GameSetup::player)
        .field("level1totals", &GameSetup::level1totals)
        .field("rewardedVideoBtn", &GameSetup::rewardedVideoBtn)
        .field("bikeScript", &GameSetup::bikeScript)
        .staticField("timePassed", &GameSetup::timePassed)
        .staticField("isLevelFinish", &GameSetup::isLevelFinish)
        .staticField("gameOver", &GameSetup::gameOver)
        .staticField("pauseActive", &GameSetup::pauseActive)
        .staticField("adShow", &GameSetup::adShow)
        .staticField("levelNo", &GameSetup::levelNo)
        .staticField("Nos_once", &GameSetup::Nos_once)
        .staticField("isCrashed", &GameSetup::isCrashed)
        .operation("LevelFinish", &GameSetup::LevelFinish)
        .operation("GameOver", &GameSetup::GameOver)
        .operation("HideUI", &GameSetup::HideUI)
        .operation("ShowUI", &GameSetup::ShowUI)
        .operation("btn_Play", &GameSetup::btn_Play)
        .operation("Pause", &GameSetup::Pause)
        .operation("Resume", &GameSetup::Resume)
        .operation("HowToPlay", &GameSetup::HowToPlay)
        .operation("btn_main", &GameSetup::btn_main)
        .operation("ChangeScene", &GameSetup::ChangeScene)
        .operation("btn_next", &GameSetup::btn_next)
        .operation("btn_restart", &GameSetup::btn_restart)
        .operation("CoinsDeduction", &GameSetup::CoinsDeduction)
        .operation("HealthIncrement", &GameSetup::HealthIncrement)
        .operation("ShowRewardedVideo", &GameSetup::ShowRewardedVideo)
        .operation("RewardedVideoCompleted", &GameSetup::RewardedVideoCompleted)
        .operation("RewardedVideoLoaded", &GameSetup::RewardedVideoLoaded)
        .operation("ButtonCheck", &GameSetup::ButtonCheck)
        .operation("BikeShift", &GameSetup::BikeShift);
}

// ---- creation and level start ----

void GameSetup::awake() {
    // The flag is also a scene field, so it is cleared whatever the scene holds; the clock stands
    // still until btn_Play.
    isTimeCount = false;
    platform::Log::info("Player Selected" + std::to_string(PlayerSelection::SelectCount));
    int rider = PlayerSelection::SelectCount;
    // The test for a negative rider must come before the cast, which would turn -1 into a huge
    // index. With three textures, riders 0 to 2 change the material and any other number leaves it
    // as it is.
    if (rider >= 0 && rider < static_cast<int>(playerTextures.size()) && playerMaterial) {
        playerMaterial->mainTexture = playerTextures[static_cast<std::size_t>(rider)];
    }
}

void GameSetup::onEnable() {
    // The signal is static and the lambda holds a bare this, so the token is kept for onDisable.
    // Without the unsubscribe there, a finished ad would still call into a component that is
    // switched off or gone.
    rewardedToken_ =
        platform::AdService::RewardedAdCompleted.subscribe([this] { RewardedVideoCompleted(); });
}

void GameSetup::onDisable() {
    platform::AdService::RewardedAdCompleted.unsubscribe(rewardedToken_);
    rewardedToken_ = 0;
}

void GameSetup::start() {
    if (auto* ads = platform::AdService::find()) {
        ads->HideBannerAd();
    }
    show(nativeAdPanel, false);
    show(nativeAdCamera, false);
    // The quota of the GamePlay on the same object replaces the scene's maxTarget, so the
    // remaining-targets text counts down from the very number that GamePlay tests.
    if (auto* play = getComponent<GamePlay>()) {
        maxTarget = play->maxTarget;
    }
    levelNo = LevelSelection::LevelSelect;
    if (levelNoText) {
        levelNoText->text = "Level " + std::to_string(levelNo);
    }
    submit("GamePlay_Screen_Opened");
    submit("GamePlay_Level_" + std::to_string(levelNo) + "_Started");
    if (missionStatement) {
        missionStatement->text = "Shoot on gangsters vehicle and kill them! avoid hitting objects";
    }
    reportLevel("LevelPlayed");
    // Levels 1 to 15 get a fixed limit, so level 12 runs for 120 seconds whatever the scene says;
    // other numbers keep the scene's maxTime. This has to come before the limit is copied into
    // timePassed below.
    if (levelNo >= 1 && levelNo <= 10) {
        maxTime = 100;
    } else if (levelNo >= 11 && levelNo <= 15) {
        maxTime = 120;
    }
    show(missionStatementDialogue, true);
    adShow = true;
    rewardedCash = 100;
    engine().time().setTimeScale(1);
    // The clock and the result flags may still hold the values of the level played before. A
    // leftover gameOver, or a clock at zero, would make the first update show a fail panel over
    // the briefing.
    timePassed = maxTime;
    // The briefing counts as a pause, so the Back key does nothing until btn_Play clears this.
    pauseActive = true;
    timeUp = false;
    isLevelFinish = false;
    gameOver = false;
    isCrashed = false;
    levelComplete = platform::AudioClip::load("levelComplete");
    levelFail = platform::AudioClip::load("levelFailed");
    gamePlay = platform::AudioClip::load(music.empty() ? std::string("gamePlay") : music);
    buttonSound = platform::AudioClip::load("button");
    audioSource = getComponent<platform::AudioSource>();
    if (audioSource) {
        audioSource->clip = gamePlay;
        audioSource->play();
    }
}

// ---- every frame ----

void GameSetup::update() {
    if (gameOver) {
        show(missionStatementDialogue, false);
    }
    if (targetText) {
        targetText->text =
            std::to_string(platform::saturatingSub(maxTarget, GamePlay::targetCount));
    }
    if (isTimeCount) {
        // The clock counts down from maxTime, so the bar shows the share that is left: 25 of 100
        // seconds gives 0.25.
        timePassed -= engine().time().deltaTime();
        if (timeProgressBar) {
            timeProgressBar->fillAmount = timePassed / maxTime;
        }
    }
    // Read in each frame, but ahead of the reward further down, so the new balance after a win
    // reaches these texts one frame later.
    const std::string coins = std::to_string(prefs().getInt("CashPref"));
    for (const auto& text : cashText) {
        if (text) {
            text->text = coins;
        }
    }
    // The pauseActive test keeps Back from pausing again while the pause panel is up, and from
    // pausing at all during the briefing or after a win.
    if (engine().input().getKeyDown(platform::Key::Back) && !pauseActive) {
        Pause();
    }

    // Fail rule, then the success rule in the same frame.
    if (((timePassed <= 0 && !timeUp) || gameOver || isCrashed) && adShow) {
        // Dropping the latch shows the result once and also blocks the success rule below, so a
        // frame in which both results are due counts as a failure.
        adShow = false;
        playOnce(levelFail);
        show(pauseButton, false);
        // A crash outranks a death, and a death outranks the clock. Only the last case sets
        // timeUp, which later tells RewardedVideoCompleted to refill the clock instead of reviving
        // the rider.
        if (isCrashed) {
            show(crashDialogue, true);
        } else if (gameOver) {
            show(gameOverDialogue, true);
        } else {
            timeUp = true;
            show(timeUpDialogue, true);
        }
        reportLevel("LevelFailed");
        HideUI();
    }
    if (isLevelFinish && adShow) {
        adShow = false;
        // The reward is stored before the ranking line is chosen, because that line reads the
        // balance again: 450 coins and a reward of 100 are ranked as 550.
        prefs().setInt("CashPref",
                       platform::saturatingAdd(prefs().getInt("CashPref"), rewardedCash));
        playOnce(levelComplete);
        pauseActive = true;
        show(successDialogue, true);
        levelNo = LevelSelection::LevelSelect;
        const int nextLevel = platform::saturatingAdd(levelNo, 1);
        // The stored value only rises here. With 8 stored, winning level 3 again gives 4 and
        // writes nothing, while winning level 8 stores 9.
        if (prefs().getInt("LevelOpen") < nextLevel) {
            prefs().setInt("LevelOpen", nextLevel);
        }
        const int nextMission = platform::saturatingAdd(MissionSelection::MissionSelect, 1);
        // A level number divisible by 5 also opens the next mission: level 10 does, level 11 does
        // not. The comparison keeps a replay of an early mission from closing later ones.
        if (levelNo % 5 == 0 && prefs().getInt("MissionOpen") < nextMission) {
            prefs().setInt("MissionOpen", nextMission);
        }
        if (motivationText) {
            motivationText->text = rankingLine(prefs().getInt("CashPref"));
        }
        HideUI();
        reportLevel("LevelComplete");
    }
}

// ---- results ----

void GameSetup::LevelFinish(float timeDelay) {
    // The play screen goes at once, but isLevelFinish is raised by the task only after the delay,
    // and update shows the success panel then. GamePlay asks for 3 seconds.
    HideUI();
    startCoroutine(LevelFinishDelay(timeDelay));
    submit(levelEvent("_Completed"));
}

platform::Task GameSetup::LevelFinishDelay(float timeDelay) {
    platform::Log::info("Finish");
    co_await platform::seconds(timeDelay);
    isLevelFinish = true;
}

void GameSetup::GameOver(float timeDelay) {
    HideUI();
    startCoroutine(GameOverDelay(timeDelay));
    level1totals = prefs().getInt("Level1Check", 0);
    submit(levelEvent("_Failed"));
    countLevelOneTry("played");
}

platform::Task GameSetup::GameOverDelay(float timeDelay) {
    co_await platform::seconds(timeDelay);
    gameOver = true;
}

// Deaths and restarts share one tally, kept for level 1 only. With 4 stored, a death writes 5 and
// a restart after it writes 6. The caller must load level1totals from the store first, since the
// sum starts from the field.
void GameSetup::countLevelOneTry(const char* what) {
    if (levelNo != 1) {
        return;
    }
    level1totals = platform::saturatingAdd(level1totals, 1);
    platform::Log::info("Count: " + std::to_string(level1totals));
    prefs().setInt("Level1Check", level1totals);
    platform::Log::console(std::string("Level 1 is ") + what + " " + std::to_string(level1totals) +
                           " times");
}

void GameSetup::HideUI() {
    for (const auto& o : GamePlayObjects) {
        show(o, false);
    }
}

void GameSetup::ShowUI() {
    for (const auto& o : GamePlayObjects) {
        show(o, true);
    }
}

// ---- buttons ----

void GameSetup::btn_Play() {
    click();
    show(swipeSprite, true);
    enableAiCars();
    engine().time().setTimeScale(1);
    pauseActive = false;
    // The clock starts here from the full limit, so time spent reading the briefing costs the
    // player nothing.
    timePassed = maxTime;
    ShowUI();
    isTimeCount = true;
    show(missionStatementDialogue, false);
}

void GameSetup::Pause() {
    click();
    HideUI();
    // Three stops work together: pauseActive blocks the Back key, isTimeCount holds the level
    // clock and the time scale of 0 halts the engine's time. Resume has to undo all three.
    pauseActive = true;
    show(pauseDialogue, true);
    isTimeCount = false;
    engine().time().setTimeScale(0);
    if (auto* ads = platform::AdService::find()) {
        ads->ShowInterstitialAd(3);
    }
    submit(levelEvent("_Paused"));
}

void GameSetup::Resume() {
    engine().time().setTimeScale(1);
    isTimeCount = true;
    platform::Log::info("Resume");
    click();
    ShowUI();
    pauseActive = false;
    show(pauseDialogue, false);
}

void GameSetup::HowToPlay() {
    click();
    isTimeCount = false;
    show(howToPlay, true);
    engine().time().setTimeScale(0);
}

void GameSetup::btn_main() {
    click();
    engine().scenes().loadScene(1);
}

void GameSetup::ChangeScene(int sceneNo) {
    click();
    engine().scenes().loadScene(sceneNo);
}

void GameSetup::btn_next() {
    // levelNo still names the level just played, because only LevelSelect moves on below. After
    // level 5 of mission 1, mission 2 and level 6 are selected.
    if (levelNo % 5 == 0) {
        MissionSelection::MissionSelect =
            platform::saturatingAdd(MissionSelection::MissionSelect, 1);
    }
    engine().time().setTimeScale(1);
    click();
    LevelSelection::LevelSelect = platform::saturatingAdd(LevelSelection::LevelSelect, 1);
    engine().scenes().loadScene(std::string_view("AnimationScene"));
    Nos_once = false;
}

void GameSetup::btn_restart() {
    // Pause may have left the scale at 0, so it is set back before the wait for the scene is
    // started.
    engine().time().setTimeScale(1);
    click();
    show(loading, true);
    startCoroutine(WaitForSceneToLoad());
    level1totals = prefs().getInt("Level1Check", 0);
    countLevelOneTry("restarted");
}

platform::Task GameSetup::WaitForSceneToLoad() {
    // Keeps the loading panel up for 5 seconds. LevelSelect is not touched, so the same level
    // stays selected; btn_next loads the same scene after raising it.
    co_await platform::seconds(5);
    engine().scenes().loadScene(std::string_view("AnimationScene"));
}

void GameSetup::CoinsDeduction(int coinsDeduction) {
    // The amount is not compared with the balance: taking 300 from 200 stores -100. The saturation
    // only guards the limits of int.
    prefs().setInt("CashPref", platform::saturatingSub(prefs().getInt("CashPref"), coinsDeduction));
}

void GameSetup::HealthIncrement(int health) {
    platform::SceneObject* rider = engine().world().find("Player");
    if (rider == nullptr) {
        platform::Log::warning("HealthIncrement: no active object named \"Player\"");
        return;
    }
    if (auto* hm = rider->getComponent<HealthManager>()) {
        // There is no upper limit: 90 and a bonus of 50 give 140, more than the 100 at which the
        // bar is full.
        hm->currentHealth += static_cast<float>(health);
    } else {
        platform::Log::warning("HealthIncrement: \"Player\" has no HealthManager");
    }
}

void GameSetup::ShowRewardedVideo() {
    // The reward does not come back through this call. It arrives with the RewardedAdCompleted
    // signal, which onEnable ties to RewardedVideoCompleted.
    if (auto* ads = platform::AdService::find()) {
        ads->ShowRewardedAd(4);
    }
}

void GameSetup::RewardedVideoCompleted() {
    // The cause of the failure is removed before the latch is set again below. With gameOver still
    // set, or timeUp cleared while the clock is at zero, the next update would bring the fail
    // panel straight back.
    if (timeUp) {
        timePassed = maxTime;
        show(timeUpDialogue, false);
        timeUp = false;
    } else if (gameOver) {
        gameOver = false;
        show(gameOverDialogue, false);
        if (player) {
            // These are the two parts that the rider's death switched off. revive restores the
            // health and removes the wreck but does not touch them.
            for (const char* part : {"Main/Player", "Main/Steer"}) {
                if (platform::SceneObject* o = player->find(part)) {
                    o->setActive(true);
                }
            }
            if (auto* hm = player->getComponent<HealthManager>()) {
                hm->revive();
            }
        }
    }
    adShow = true;
    ShowUI();
    for (const auto& b : rewardedVideoBtn) {
        if (b) {
            // A finished ad uses up the offer: the buttons stay off until RewardedVideoLoaded
            // turns them on again.
            b->interactable = false;
        }
    }
}

void GameSetup::RewardedVideoLoaded() {
    for (const auto& b : rewardedVideoBtn) {
        if (b) {
            b->interactable = true;
        }
    }
}

void GameSetup::ButtonCheck() {
    platform::Log::info("Button Pressed");
}

void GameSetup::BikeShift(bool Shifting) {
    // Writes the shift input of the bike behind `bikeScript`; no level assigns that reference,
    // so no bike hears it there.
    if (auto* bike = bikeScript.get()) {
        bike->shift = Shifting;
    }
}

// ---- helpers ----

void GameSetup::click() {
    playOnce(buttonSound);
}

void GameSetup::playOnce(const platform::AudioClip& clip) {
    // audioSource is filled in start and stays empty if the object has no such component; then, or
    // with an empty clip, the call is silent.
    if (audioSource && clip) {
        audioSource->playOneShot(clip);
    }
}

void GameSetup::show(const platform::Ref<platform::SceneObject>& object, bool visible) {
    // An unassigned reference is skipped, so callers need not check whether the scene has the
    // panel.
    if (object) {
        object->setActive(visible);
    }
}

void GameSetup::enableAiCars() {
    // The car-physics package registers its AI driver under this name; levels without traffic
    // have none.
    const platform::TypeDesc* driver = platform::TypeRegistry::instance().find("CarAIController");
    // Looking the type up by name spares this code the package's header. Null means that no such
    // type is registered, so there is nothing to switch on.
    if (driver == nullptr) {
        return;
    }
    for (platform::Component* c : engine().world().findObjectsOfType(*driver)) {
        c->setEnabled(true);
    }
}

}  // namespace game
