#pragma once

#include <string>
#include <vector>

#include "platform/analytics/AnalyticsTypes.h"
#include "services/IAnalyticsEvent.h"

namespace game {

/// The common base of the game's analytics events: a name, ordered parameters and the
/// screen-change fields. Only derived events exist.
class AnalyticsEvent : public IAnalyticsEvent {
public:
    std::string ScreenName() const override { return screenName_; }
    void ScreenName(std::string value) override { screenName_ = std::move(value); }
    std::string ScreenClass() const override { return screenClass_; }
    void ScreenClass(std::string value) override { screenClass_ = std::move(value); }
    bool IsDirectScreenChangeEvent() const override { return isDirectApi; }
    void IsDirectScreenChangeEvent(bool value) override { isDirectApi = value; }

    /// Log-event with the name alone when there are no parameters, otherwise with all of them
    /// in list order. Without an installed analytics service the event is dropped with a line.
    void FireAnalyticsEventViaFirebaseSdk() override;

    /// Sent in this order.
    std::vector<platform::AnalyticsParameter> Parameters;
    /// The name the service receives; empty for screen-change reports.
    std::string OfficialAnalyticsEventName;
    /// Marks a screen-change report.
    bool isDirectApi = false;

protected:
    AnalyticsEvent() = default;

private:
    // Stored apart from the accessors of the same name, which C++ cannot share with a member.
    std::string screenName_;
    std::string screenClass_;
};

}  // namespace game
