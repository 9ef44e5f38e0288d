// The enemies' patrol between two points and the pause hold, through the game's bindings.
#include <gtest/gtest.h>

#include "kit/ai_controller.hpp"
#include "kit/character_motor.hpp"
#include "tests/game/combat/combat_fixture.hpp"

namespace combat_tests {

// Builds enemies that stand at the origin between two points on the x axis, so directions come out
// as plain unit vectors and distance walked is the change in x.
class Patrol : public CombatFixture {
  protected:
    /// An enemy created with its patrol set (targetobj at x=10, back at x=-10), legs of 2 s.
    kit::AIController& patroller(bool turn = true, bool with_points = true) {
        engine::Object& a = make_object("PointA");
        a.set_position({10.0f, 0.0f, 0.0f});
        engine::Object& b = make_object("PointB");
        b.set_position({-10.0f, 0.0f, 0.0f});
        engine::Object& e = make_object("Enemy");
        // Configured while inactive, because the patrol is set up on activation from the fields as
        // they are then. Activated first, it would find neither the points nor turn.
        e.set_active(false);
        e.set_tag("Enemy");
        // Starts on slot 1 so that finding slot 0 later proves the controller changed it.
        e.add_component<kit::CharacterMotor>()->select_weapon(1);
        auto* ai = e.add_component<kit::AIController>();
        // Zero distances keep the enemy from becoming aware by itself, which would end the patrol
        // under test.
        ai->notice_distance = 0.0f;
        ai->sight_distance = 0.0f;
        if (with_points) {
            ai->targetobj = a.ref();
            ai->back = b.ref();
        }
        ai->turn = turn;
        ai->pathdictance = 2.0f;
        e.set_active(true);  // created now
        return *ai;
    }
    kit::CharacterMotor& motor(kit::AIController& ai) {
        return *ai.get_component<kit::CharacterMotor>();
    }
};

TEST_F(Patrol, SetUpStartsTheOutwardLegAndLegsAlternateInGameTime) {
    kit::AIController& ai = patroller();
    // Read before any step, so activation alone has filled these in. target and target4 are unit
    // directions along x; target2 and target3 are the positions of PointB and PointA.
    EXPECT_EQ(ai.target, engine::Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ai.target4, engine::Vec3(-1.0f, 0.0f, 0.0f));
    EXPECT_EQ(ai.target2, engine::Vec3(-10.0f, 0.0f, 0.0f));
    EXPECT_EQ(ai.target3, engine::Vec3(10.0f, 0.0f, 0.0f));
    // Setup takes turn as the request to patrol, lowers it and raises walk for the outward leg.
    EXPECT_TRUE(ai.walk);
    EXPECT_FALSE(ai.turn);
    step(1);
    EXPECT_EQ(motor(ai).movement_direction(), ai.target);
    EXPECT_FLOAT_EQ(motor(ai).movement_magnitude(), 0.5f);
    EXPECT_EQ(motor(ai).look_target(), ai.target2);
    EXPECT_EQ(motor(ai).current_weapon(), 0) << "an unaware enemy keeps weapon slot 0";
    // Taken after the first step, so the distance below covers just the 1.9 s that follow.
    const float x0 = ai.object().position().x;
    run_for(1.9f);
    EXPECT_TRUE(ai.walk);
    EXPECT_NEAR(ai.object().position().x, x0 + 3.8f, 0.05f) << "0.5 x 4 units/s for 1.9 s";
    // Together with the 1.9 s this passes the 2 s leg, so the switch falls inside this short run.
    run_for(0.2f);
    EXPECT_TRUE(ai.turn) << "the return leg after pathdictance";
    // The flag flips on the timer, while the motor gets its new direction and look target from the
    // controller's next update.
    step(1);
    EXPECT_EQ(motor(ai).movement_direction(), ai.target4);
    EXPECT_EQ(motor(ai).look_target(), ai.target3);
    run_for(2.0f);
    EXPECT_TRUE(ai.walk);
}

TEST_F(Patrol, NoPatrolWithoutTargetobjOrWithoutTurn) {
    kit::AIController& no_points = patroller(true, false);
    kit::AIController& no_turn = patroller(false, true);
    // Long enough for two leg switches, had either enemy scheduled any.
    run_for(5.0f);
    for (kit::AIController* ai : {&no_points, &no_turn}) {
        EXPECT_FALSE(ai->walk);
        EXPECT_EQ(ai->object().position(), engine::Vec3(0.0f));
        EXPECT_FALSE(ai->is_invoking("turning"));
        EXPECT_FALSE(ai->is_invoking("walking"));
    }
}

TEST_F(Patrol, PausedGameFreezesThePatrolAndTimeScaleZeroHoldsTheLegSwitch) {
    RX19_Game_Controller& game = idle_game_controller();
    kit::AIController& ai = patroller();
    step(1);
    const engine::Vec3 before = ai.object().position();
    game.State = GameStates::Paused;
    engine::set_time_scale(0.0f);  // as the pause does
    // Five legs' worth of waiting, so a switch counted in real time would show.
    run_for(10.0f);
    EXPECT_EQ(ai.object().position(), before);
    EXPECT_TRUE(ai.walk) << "the leg switch waits in scaled time";
    // Paused state alone (time running) still holds the controller and the motor.
    engine::set_time_scale(1.0f);
    // Shorter than a leg, so the outward leg is still running when play resumes and x must grow.
    run_for(1.0f);
    EXPECT_EQ(ai.object().position(), before);
    game.State = GameStates::Start;
    step(1);
    EXPECT_GT(ai.object().position().x, before.x);
}

// The switch due at 2 s falls within the 5 s run. Since each switch schedules the next, one that
// does nothing breaks the chain; walk then merely keeps its last value, and the two is_invoking
// checks show that nothing is pending.
TEST_F(Patrol, NoticingEndsThePatrolForGood) {
    kit::AIController& ai = patroller();
    step(1);
    ai.alert();
    run_for(5.0f);
    EXPECT_TRUE(ai.walk) << "the scheduled switch found it aware and scheduled nothing";
    EXPECT_FALSE(ai.is_invoking("walking"));
    EXPECT_FALSE(ai.is_invoking("turning"));
}

}  // namespace combat_tests
