/*
 * Keeps a mini-ad's close button in step with the picture on the same object: the sprite is tested
 * at creation and again on every update, so the button appears in whichever frame the sprite
 * arrives and goes if it is cleared.
 */
#include "game/ads/MiniAd_Hide.hpp"

#include "engine/core/errors.hpp"
#include "engine/ui/ui.hpp"

namespace WexAdSdk {

void MiniAd_Hide::show_close_button() {
    engine::Image* image = get_component<engine::Image>();
    // The Image must sit on this very object; without one the call throws.
    if (!image) engine::throw_missing_component(engine::Image::kTypeName);
    closebtn->set_active(image->sprite != nullptr);
}

void MiniAd_Hide::on_create() {
    show_close_button();
}

void MiniAd_Hide::on_update() {
    show_close_button();
}

void MiniAd_Hide::HideMiniAd() {
    object().set_active(false);
    MiniADPanell->set_active(false);
}

void MiniAd_Hide::describe(engine::TypeBuilder<MiniAd_Hide>& t) {
    t.field("closebtn", &MiniAd_Hide::closebtn);
    t.field("MiniADPanell", &MiniAd_Hide::MiniADPanell);
    t.op("HideMiniAd", &MiniAd_Hide::HideMiniAd);
}

ENGINE_REGISTER_COMPONENT(MiniAd_Hide)

}  // namespace WexAdSdk
