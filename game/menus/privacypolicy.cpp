/*
 * Toggles between the privacy button alone and the scroll view with its close button; each handler
 * sets all three objects, so a repeated call changes nothing.
 */
#include "game/menus/privacypolicy.hpp"

#include "engine/core/object.hpp"

void privacypolicy::describe(engine::TypeBuilder<privacypolicy>& t) {
    t.field("scrollview", &privacypolicy::scrollview);
    t.field("crossbt", &privacypolicy::crossbt);
    t.field("privacyButton", &privacypolicy::privacyButton);
    t.op("OnPrivacyButtonClicked", &privacypolicy::OnPrivacyButtonClicked);
    t.op("OnExitButtonClicked", &privacypolicy::OnExitButtonClicked);
}

// No start-up code sets these flags, so the scene's own active states show until the first click.
void privacypolicy::OnPrivacyButtonClicked() {
    scrollview->set_active(true);
    crossbt->set_active(true);
    privacyButton->set_active(false);
}

void privacypolicy::OnExitButtonClicked() {
    scrollview->set_active(false);
    crossbt->set_active(false);
    privacyButton->set_active(true);
}

ENGINE_REGISTER_COMPONENT(privacypolicy)
