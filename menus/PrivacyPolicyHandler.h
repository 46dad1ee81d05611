#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace game {

/// The small privacy-policy panel: a button that shows a link, the link that opens the panel,
/// and the panel's close button, which brings the button back at once and takes the panel away
/// two seconds later.
class PrivacyPolicyHandler : public platform::Component {
public:
    platform::Ref<platform::SceneObject> _privacyPolicyButton;
    platform::Ref<platform::SceneObject> _privacyPolicyLink;
    platform::Ref<platform::SceneObject> _privacyPolicyPanel;
    platform::Ref<platform::SceneObject> _privacyPolicyCloseButton;
    /// The panel is open, from its opening until two seconds after its closing.
    static bool isPanelActive;

    static void describe(platform::TypeInfo<PrivacyPolicyHandler>& t);

    void PrivacyPolicyButtonHandler();
    void PrivacyPolicyLinkHandler();
    void PrivacyPolicyCloseButtonHandler();
    void EnablePrivacyLink(bool status);
    void EnablePrivacyButton(bool status);
    void EnablePrivacyPanel(bool status);

private:
    platform::Task closeAfterDelay();
};

}  // namespace game
