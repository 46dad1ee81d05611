/*
 * Walks a privacy-policy prompt through its stages by switching three scene objects: the button
 * reveals the link, the link swaps itself and the button for the panel, and closing returns the
 * button before the panel goes. The static isPanelActive flag follows the panel along that path.
 */
#include "menus/PrivacyPolicyHandler.h"

#include "menus/MenuSupport.h"

namespace game {

bool PrivacyPolicyHandler::isPanelActive = false;

void PrivacyPolicyHandler::describe(platform::TypeInfo<PrivacyPolicyHandler>& t) {
    t.field("_privacyPolicyButton", &PrivacyPolicyHandler::_privacyPolicyButton)
        .field("_privacyPolicyLink", &PrivacyPolicyHandler::_privacyPolicyLink)
        .field("_privacyPolicyPanel", &PrivacyPolicyHandler::_privacyPolicyPanel)
        .field("_privacyPolicyCloseButton", &PrivacyPolicyHandler::_privacyPolicyCloseButton)
        .staticField("isPanelActive", &PrivacyPolicyHandler::isPanelActive)
        .operation("PrivacyPolicyButtonHandler", &PrivacyPolicyHandler::PrivacyPolicyButtonHandler)
        .operation("PrivacyPolicyLinkHandler", &PrivacyPolicyHandler::PrivacyPolicyLinkHandler)
        .operation("PrivacyPolicyCloseButtonHandler",
                   &PrivacyPolicyHandler::PrivacyPolicyCloseButtonHandler)
        .operation("EnablePrivacyLink", &PrivacyPolicyHandler::EnablePrivacyLink)
        .operation("EnablePrivacyButton", &PrivacyPolicyHandler::EnablePrivacyButton)
        .operation("EnablePrivacyPanel", &PrivacyPolicyHandler::EnablePrivacyPanel);
}

void PrivacyPolicyHandler::PrivacyPolicyButtonHandler() {
    EnablePrivacyLink(true);
}

void PrivacyPolicyHandler::PrivacyPolicyLinkHandler() {
    EnablePrivacyLink(false);
    EnablePrivacyButton(false);
    // The flag is raised before the panel is switched on, so code that runs during the activation
    // already reads true.
    isPanelActive = true;
    EnablePrivacyPanel(true);
}

void PrivacyPolicyHandler::PrivacyPolicyCloseButtonHandler() {
    EnablePrivacyButton(true);
    startCoroutine(closeAfterDelay());
}

platform::Task PrivacyPolicyHandler::closeAfterDelay() {
    co_await platform::seconds(2);
    // Execution resumes here after the two-second wait; until then the panel stays visible and the
    // flag true, although the button is already back.
    isPanelActive = false;
    EnablePrivacyPanel(false);
}

void PrivacyPolicyHandler::EnablePrivacyLink(bool status) {
    menu_support::show(_privacyPolicyLink, status);
}

void PrivacyPolicyHandler::EnablePrivacyButton(bool status) {
    menu_support::show(_privacyPolicyButton, status);
}

// Switches only the object; isPanelActive is set by the handlers that call this.
void PrivacyPolicyHandler::EnablePrivacyPanel(bool status) {
    menu_support::show(_privacyPolicyPanel, status);
}

}  // namespace game
