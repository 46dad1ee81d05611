#pragma once

#include <string_view>

/// The mobile analytics service's own names for its recommended events and parameters. Events
/// sent under these names are the ones its reports understand without set-up.
namespace platform::analytics_names {

// Events.
inline constexpr std::string_view kEventLogin = "login";
inline constexpr std::string_view kEventLevelStart = "level_start";
inline constexpr std::string_view kEventLevelEnd = "level_end";
inline constexpr std::string_view kEventPostScore = "post_score";
inline constexpr std::string_view kEventEarnVirtualCurrency = "earn_virtual_currency";
inline constexpr std::string_view kEventSpendVirtualCurrency = "spend_virtual_currency";
inline constexpr std::string_view kEventLevelUp = "level_up";
inline constexpr std::string_view kEventUnlockAchievement = "unlock_achievement";
inline constexpr std::string_view kEventAppOpen = "app_open";
inline constexpr std::string_view kEventTutorialBegin = "tutorial_begin";
inline constexpr std::string_view kEventTutorialComplete = "tutorial_complete";
/// What set-current-screen records.
inline constexpr std::string_view kEventScreenView = "screen_view";

// Parameters.
inline constexpr std::string_view kParameterLevelName = "level_name";
inline constexpr std::string_view kParameterSuccess = "success";
inline constexpr std::string_view kParameterScore = "score";
inline constexpr std::string_view kParameterLevel = "level";
inline constexpr std::string_view kParameterCharacter = "character";
inline constexpr std::string_view kParameterVirtualCurrencyName = "virtual_currency_name";
inline constexpr std::string_view kParameterValue = "value";
inline constexpr std::string_view kParameterItemName = "item_name";
inline constexpr std::string_view kParameterAchievementId = "achievement_id";
/// The two parameters of a screen view.
inline constexpr std::string_view kParameterScreenName = "screen_name";
inline constexpr std::string_view kParameterScreenClass = "screen_class";

}  // namespace platform::analytics_names
