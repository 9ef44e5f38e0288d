/*
 * Registers the level index and the difficulty as static fields, since both classes have deleted
 * constructors and can have no instance.
 */
#include "game/gameplay/GlobalScripts.hpp"

#include "game/gameplay/Game_Mode.hpp"

void GlobalScripts::describe(engine::TypeBuilder<GlobalScripts>& t) {
    t.static_field("CurrLevelIndex", &GlobalScripts::CurrLevelIndex);
}
ENGINE_REGISTER_STATIC(GlobalScripts)

void Game_Mode::describe(engine::TypeBuilder<Game_Mode>& t) {
    t.static_field("CurrentMode", &Game_Mode::CurrentMode);
}
ENGINE_REGISTER_STATIC(Game_Mode)
