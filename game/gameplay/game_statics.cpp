/*
 * Calls one subsystem's reset after another, then reinstalls the kit's bindings; the list is kept
 * by hand, so a new static holder keeps its old value until its reset is added here.
 */
#include "game/gameplay/game_statics.hpp"

#include "game/ads/ad_statics.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/kit_bindings.hpp"
#include "game/controls/player_settings.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/menus/RX19_Main_Menu.hpp"
#include "game/menus/ShowLoadingPanel.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "game/objectives/game_random.hpp"
#include "kit/extension_points.hpp"

void reset_game_statics() {
    GlobalScripts::reset();
    Game_Mode::reset();
    RX19_Game_Controller::reset();
    // This and the mission handler's reset clear the shared instance but destroy no component;
    // only on_create sets it again, so call this before the scene is built.
    RX19_Panels_Handler::reset();
    RX19_Mission_Handler::reset();
    TimeController::reset();
    KTOne_ObjectiveHandler::reset();
    KT_RocketColisionChecker::reset();
    DamageManager::reset();
    RX19_Main_Menu::reset();
    ShowLoadingPanel::reset();
    pending_kill_shot().reset();
    // Reseeding keeps one game's draws from depending on how many an earlier game took.
    GameRandom::set_seed(GameRandom::kDefaultSeed);
    // The kit's hooks as the game fills them in when it starts.
    kit::ExtensionPoints::reset();
    // Comes after the reset above, which would otherwise undo these bindings.
    install_kit_bindings();
    reset_ad_statics();
    reset_player_settings_state();
}
