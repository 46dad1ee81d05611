/*
 * Turns three ad enums into text and packs them as string parameters into one analytics event. The
 * constructor picks the memberName overload by argument type, so editing a returned string changes
 * what is reported.
 */
#include "services/OnAdAnalyticsEvent.h"

#include <string>

namespace game {

const char* memberName(AdKind kind) {
    switch (kind) {
        case AdKind::Interstitial:
            return "Interstitial";
        case AdKind::Rewarded:
            return "Rewarded";
    }
    // Reached when the value matches no case, such as an integer cast to the enum. Without a
    // default label, compilers can warn about an enumerator that has no case.
    return "Unknown";
}

const char* memberName(AdPlacementScene scene) {
    switch (scene) {
        case AdPlacementScene::MainMenu:
            return "MainMenu";
        case AdPlacementScene::Selection:
            return "Selection";
        case AdPlacementScene::OnPause:
            return "OnPause";
        case AdPlacementScene::OnSuccess:
            return "OnSuccess";
        case AdPlacementScene::OnFailure:
            return "OnFailure";
        // AdKind yields the same text; the parameter key tells the two apart.
        case AdPlacementScene::Rewarded:
            return "Rewarded";
        case AdPlacementScene::AppExit:
            return "AppExit";
    }
    return "Unknown";
}

const char* memberName(AdOutcome outcome) {
    switch (outcome) {
        case AdOutcome::Clicked:
            return "Clicked";
        case AdOutcome::Failed:
            return "Failed";
        case AdOutcome::Watched:
            return "Watched";
    }
    return "Unknown";
}

OnAdAnalyticsEvent::OnAdAnalyticsEvent(AdKind adType,
                                       AdPlacementScene sceneNameFromMonetizationModel,
                                       AdOutcome adUpdateInformationEvent) {
    OfficialAnalyticsEventName = "ConsoliAdAnalyticsEvent";
    // Rewarded, OnPause and Watched give "Rewarded", "OnPause" and "Watched" under the three keys.
    Parameters.push_back({"ConsoliAdType", std::string(memberName(adType))});
    Parameters.push_back(
        {"ConsoliSceneIdentifier", std::string(memberName(sceneNameFromMonetizationModel))});
    Parameters.push_back({"ConsoliAdEventType", std::string(memberName(adUpdateInformationEvent))});
}

}  // namespace game
