#pragma once
// The consent screen of the first run: stores the answer about personalised advertising, then
// moves on. Once answered, it leaves its scene as soon as it is created.
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/ui/ui.hpp"

class permissionDialogue : public engine::Component {
    ENGINE_COMPONENT(permissionDialogue)
  public:
    permissionDialogue();

    std::string privacyURL;  // the privacy-policy page (a setting)
    std::string sceneName = "init";
    std::string consentKey = "result_gdpr";
    std::string alreadyAsked = "firstTime";
    engine::Ref<engine::Text> privacyText;
    std::string consentMessageAccepted = "Great. We hope you enjoyyour personalized ad experience.";
    std::string consentMessageDisagreed =
        "Ad Networks won't collect your data through this app for personalized advertising. If "
        "you consent yo Ad Networks personalizing your advertising experience in a different "
        "app, we will still collect your data through that app.";
    engine::ObjectRef closeButton;
    engine::ObjectRef consentButtonsPanel;

    static void describe(engine::TypeBuilder<permissionDialogue>& t);

    /// Opens the privacy-policy page.
    void openUrl();
    /// Stores the answer (1 accepted, 0 declined), shows its message and the close button.
    void consent(bool val);
    /// Loads the scene named sceneName.
    void loadLevel();
    /// Quits the game.
    void cancel();

  protected:
    void on_create() override;
};
