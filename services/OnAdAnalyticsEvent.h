#pragma once

#include "services/AdEventKinds.h"
#include "services/AnalyticsEvent.h"

namespace game {

/// An ad-outcome report: "ConsoliAdAnalyticsEvent" with the ad's kind, the place it was asked
/// for and its outcome, each as the member's name, in that order.
class OnAdAnalyticsEvent : public AnalyticsEvent {
public:
    OnAdAnalyticsEvent(AdKind adType, AdPlacementScene sceneNameFromMonetizationModel,
                       AdOutcome adUpdateInformationEvent);
};

}  // namespace game
