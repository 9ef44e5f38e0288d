#pragma once
// A clean world for the combat tests: physics on, the game's kit bindings in place, the
// statics the combat code reads back at their start values.
#include <gtest/gtest.h>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/store/store.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/combat/kit_bindings.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "kit/extension_points.hpp"
#include "tests/support/game_fixture.hpp"

namespace combat_tests {

class CombatFixture : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Physics::reset();
        engine::Physics::install();
    }
    void TearDown() override {
        GameFixture::TearDown();
        engine::Physics::reset();
    }
    /// A gameplay controller that does nothing by itself (its references are not set), so
    /// that delayed calls on it can be watched.
    RX19_Game_Controller& idle_game_controller() {
        engine::Object& ui = make_object("UI");
        ui.set_tag("UI");
        auto* c = ui.add_component<RX19_Game_Controller>();
        c->set_enabled(false);
        return *c;
    }
};

}  // namespace combat_tests
