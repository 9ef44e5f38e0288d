#include "game/combat/kit_bindings.hpp"

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/ShotFeedback.hpp"
#include "game/cameras/killing_shot_rule.hpp"
#include "game/combat/RUVKane_CharacterHealth.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/game_registry.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "kit/character_motor.hpp"
#include "kit/extension_points.hpp"

void install_kit_bindings() {
    using kit::ExtensionPoints;
    // A kill counts toward the objectives. A scene without an objective handler has nothing
    // to count.
    ExtensionPoints::on_ai_death = [](kit::CharacterMotor&) {
        if (KTOne_ObjectiveHandler* handler = KTOne_ObjectiveHandler::instance.get())
            handler->EnemyKilled();
    };
    // The player's death fails the level 3 s later.
    ExtensionPoints::on_player_death = [](kit::CharacterMotor&) {
        if (RX19_Game_Controller* game = RX19_Game_Controller::instance.get())
            game->invoke("OnFail", 3.0f);
    };
    ExtensionPoints::is_paused = [] {
        RX19_Game_Controller* game = RX19_Game_Controller::instance.get();
        return game && game->State == GameStates::Paused;
    };
    // The rule decides what the hit does; the HUD then shows what it did.
    ExtensionPoints::shot_rule = [](kit::Shot& shot) {
        const engine::Object* target = shot.target.get();
        const auto* health = target ? target->get_component<RUVKane_CharacterHealth>() : nullptr;
        const float before = health ? health->Health : 0.0f;
        killing_shot_rule(shot);
        if (target = shot.target.get(); target) ShotFeedback::report(*target, before);
    };
    // Back to full health, and the grey, blurred death view gone.
    ExtensionPoints::respawn = [](kit::CharacterMotor& motor) {
        if (auto* health = motor.get_component<RUVKane_CharacterHealth>())
            health->Health = health->MaxHealth;
        if (engine::Object* cam = engine::find_with_tag(tags::MainCamera)) {
            if (auto* grey = cam->get_component<engine::GrayscaleEffect>())
                grey->set_enabled(false);
            if (auto* blur = cam->get_component<engine::BlurEffect>()) blur->set_enabled(false);
        }
    };
}

namespace {
const bool kInstalled = (install_kit_bindings(), true);
}  // namespace
