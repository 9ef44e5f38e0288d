// The player's console commands on the shot scene: the last enemy at health 20 is shot, the
// bullet camera flies, the kill lands and the kill objective completes.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/console.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "tests/game/cameras/shot_scene.hpp"

namespace shot_tests {

// Scripts go through a real console acting on the scene that the fixture loaded, so their effects
// can also be checked directly from C++.
class ConsoleShot : public ShotFixture {
  protected:
    // Each call builds a new console with 1/60 s frames, but all of them write to the shared out,
    // which gathers the output of every script in the test.
    int run(const std::string& script) {
        engine::Console console(out, 1.0f / 60.0f);
        std::istringstream in(script);
        return console.run_script(in);
    }
    std::ostringstream out;
};

TEST_F(ConsoleShot, KillingShotFromAScript) {
    load();
    // Health is still 20 right after fire because the damage comes with the bullet's impact, which
    // "run 2" leaves time for.
    const int status = run(R"(
aim Enemy1
fire
expect active BulletCam == true
expect timescale == 0.1
expect get Enemy1:RUVKane_CharacterHealth.Health == 20
run 2
expect log Hittt buttle To Bottle
expect get @KTOne_ObjectiveHandler.Progress == 1
)");
    EXPECT_EQ(status, engine::kConsoleOk) << out.str();
    EXPECT_NE(out.str().find("value: fire = Enemy1"), std::string::npos) << out.str();
}

TEST_F(ConsoleShot, HitMoveAndZoomCommands) {
    // In Easy the hit takes off just its 5 points: 20 - 5 = 15.
    Game_Mode::CurrentMode = "Easy";
    load();
    engine::Object& scope = make_object("Scope");
    scope.set_active(false);
    auto* z = make_object("ZoomCtl").add_component<RX19_Gun_ZoomIn>();
    z->ZoomImage = scope.ref();
    z->Gun = obj("Player/Rifle").ref();
    const int status = run(R"(
hit Enemy1 5
expect get Enemy1:RUVKane_CharacterHealth.Health == 15
zoom
expect active Scope == true
expect active Player/Rifle == false
step
expect get Rig:ThirdPersonCamera.ISSZooom == true
zoom
expect active Scope == false
move 0 1 0.5
run 1
)");
    EXPECT_EQ(status, engine::kConsoleOk) << out.str();
    const float z_moved = obj("Player").position().z;
    // If the input stayed on during "run 1", the player would end near 2 + 4 = 6 instead of 2.
    EXPECT_NEAR(z_moved, 4.0f * 0.5f, 0.1f) << "forward at the motor's speed for 0.5 s, then still";
    EXPECT_EQ(run("move 1\n"), engine::kConsoleBadInput);
    EXPECT_EQ(run("hit Nobody 5\n"), engine::kConsoleBadInput);
}

}  // namespace shot_tests
