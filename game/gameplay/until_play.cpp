/*
 * Each frame it looks for the gameplay controller and, once that reports the game started,
 * switches its own object off.
 */
#include "game/gameplay/until_play.hpp"

#include "engine/core/object.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"

void UntilPlay::describe(engine::TypeBuilder<UntilPlay>&) {}
ENGINE_REGISTER_COMPONENT(UntilPlay)

void UntilPlay::on_update() {
    const RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
    if (game && game->game_started()) object().set_active(false);
}
