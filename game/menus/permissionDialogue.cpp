/*
 * Asks for consent once and remembers the answer in the store. on_create skips to sceneName if an
 * answer was saved; otherwise consent records the choice and swaps the answer buttons for a reply
 * text and the close button. Leaving the dialog is a separate step, through loadLevel or cancel.
 */
#include "game/menus/permissionDialogue.hpp"

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "game/ads/game_settings.hpp"

permissionDialogue::permissionDialogue() : privacyURL(game_settings().privacy_policy_url) {}

void permissionDialogue::describe(engine::TypeBuilder<permissionDialogue>& t) {
    t.field("privacyURL", &permissionDialogue::privacyURL);
    t.field("sceneName", &permissionDialogue::sceneName);
    t.field("consentKey", &permissionDialogue::consentKey);
    // Names a store key, as consentKey does; the flag itself lives in the store.
    t.field("alreadyAsked", &permissionDialogue::alreadyAsked);
    t.field("privacyText", &permissionDialogue::privacyText);
    t.field("consentMessageAccepted", &permissionDialogue::consentMessageAccepted);
    t.field("consentMessageDisagreed", &permissionDialogue::consentMessageDisagreed);
    t.field("closeButton", &permissionDialogue::closeButton);
    t.field("consentButtonsPanel", &permissionDialogue::consentButtonsPanel);
    t.op("openUrl", &permissionDialogue::openUrl);
    t.op("consent", &permissionDialogue::consent);
    t.op("loadLevel", &permissionDialogue::loadLevel);
    t.op("cancel", &permissionDialogue::cancel);
}

void permissionDialogue::on_create() {
    // Answered on an earlier run: the dialog is never seen again.
    if (engine::store().get_int(alreadyAsked, 0) == 1) engine::load_scene(sceneName);
}

void permissionDialogue::openUrl() {
    engine::Platform::open_url(privacyURL);
}

// Either answer counts as asked: a refusal stores 0 under consentKey but still 1 under
// alreadyAsked, so it too skips the dialog on the next run.
void permissionDialogue::consent(bool val) {
    engine::Store& store = engine::store();
    store.set_int(consentKey, val ? 1 : 0);
    privacyText->set_text(val ? consentMessageAccepted : consentMessageDisagreed);
    closeButton->set_active(true);
    consentButtonsPanel->set_active(false);
    store.set_int(alreadyAsked, 1);
    // Comes after both keys are set, so one save covers the answer and the flag.
    store.save();
}

void permissionDialogue::loadLevel() {
    engine::load_scene(sceneName);
}

// Writes nothing, so quitting before an answer brings the dialog back on the next run.
void permissionDialogue::cancel() {
    engine::Platform::quit(0);
}

ENGINE_REGISTER_COMPONENT(permissionDialogue)
