// The AI controller: noticing, the reaction delay, fighting, alerting, animals, the pause hold.
#include <gtest/gtest.h>

#include "tests/kit/kit_fixture.hpp"

namespace kit_test {

// Places a player and armed enemies on a flat world, steps the runtime, and reads the outcome from
// awareness, motor movement and the hits each character recorded. Awareness climbs from unaware
// through getting aware to aware. Sight starts that climb and the reaction delay holds it back,
// while alert() or a hit makes an enemy act without waiting. Thresholds that a case depends on
// closely are set in its body, before the first step that uses them.
class AI : public KitFixture {
  protected:
    // A yaw of 0 faces +z, where most cases put the player, and 180 turns the enemy's back to him.
    // The half-second delay is what the timing checks count on, so changing it shifts them.
    engine::Object& enemy(const std::string& name, engine::Vec3 pos, float yaw = 0.0f) {
        engine::Object& e = character(name, pos, "Enemy");
        e.set_rotation(engine::euler(0.0f, yaw, 0.0f));
        auto* ai = e.add_component<kit::AIController>();
        ai->reaction_delay = 0.5f;
        arm(e, 5.0f);
        return e;
    }
    kit::AIController& ai(engine::Object& e) { return *e.get_component<kit::AIController>(); }
};

struct SightCase {
    const char* name;
    engine::Vec3 player_at;
    float enemy_yaw;
    bool wall;
    bool notices;
};

class Sight : public AI, public ::testing::WithParamInterface<SightCase> {};

// One step is enough, because noticing the player leaves Unaware at once and the delay only
// postpones full awareness. The check therefore accepts any state but Unaware.
TEST_P(Sight, NoticesByDistanceFieldOfViewAndLineOfSight) {
    const SightCase& c = GetParam();
    player(c.player_at);
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f}, c.enemy_yaw);
    ai(e).notice_distance = 8.0f;
    ai(e).sight_distance = 30.0f;
    ai(e).field_of_view = 120.0f;
    if (c.wall) wall({0.0f, 1.0f, 10.0f}, {6.0f, 4.0f, 0.5f});
    step(1);
    EXPECT_EQ(ai(e).awareness() != kit::Awareness::Unaware, c.notices);
}

// With a 120 degree field of view the cone reaches 60 degrees to each side. The player at (17, 10)
// is atan(17/10) = 59.5 degrees off, so just inside, and at (18, 9) he is 63.4 degrees off, so
// outside. Both are about 20 away, beyond the notice distance of 8 and within the sight distance
// of 30, so the angle alone decides. The names become test name suffixes, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sight,
    ::testing::Values(SightCase{"ahead_in_sight", {0, 0, 20}, 0.0f, false, true},
                      SightCase{"behind_beyond_notice", {0, 0, 20}, 180.0f, false, false},
                      SightCase{"behind_within_notice", {0, 0, 6}, 180.0f, false, true},
                      SightCase{"ahead_behind_a_wall", {0, 0, 20}, 0.0f, true, false},
                      SightCase{"beyond_sight", {0, 0, 35}, 0.0f, false, false},
                      SightCase{"edge_of_the_cone", {17, 0, 10}, 0.0f, false, true},
                      SightCase{"outside_the_cone", {18, 0, 9}, 0.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AI, ReactionDelayThenFightsFromItsStandDistance) {
    engine::Object& p = player({0.0f, 0.0f, 25.0f});
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f});
    ai(e).max_stand_distance = 20.0f;
    ai(e).min_stand_distance = 6.0f;
    step(1);
    EXPECT_TRUE(ai(e).is_getting_aware());
    EXPECT_EQ(motor(e).current_weapon(), 0) << "an unaware enemy keeps its weapon down";
    // One step plus 0.4 s is still short of the 0.5 s delay, and the 0.2 s that follow carry the
    // enemy past it.
    run_for(0.4f);
    EXPECT_TRUE(ai(e).is_getting_aware());
    EXPECT_TRUE(hits(p).empty());
    run_for(0.2f);
    EXPECT_TRUE(ai(e).is_aware());
    EXPECT_EQ(motor(e).current_weapon(), 1);
    EXPECT_GT(motor(e).movement_magnitude(), 0.0f) << "25 is beyond the stand distance: closes in";
    EXPECT_GT(glm::dot(motor(e).movement_direction(), engine::kForward), 0.0f);
    EXPECT_FALSE(hits(p).empty()) << "fires at the player";
    EXPECT_EQ(hits(p)[0].attacker, e.ref());
    run_for(2.0f);
    // The extra 0.1 allows for stopping a frame's movement away from the exact limit of 20.
    EXPECT_LE(glm::length(e.position() - p.position()), 20.1f);
    EXPECT_NEAR(motor(e).movement_magnitude(), 0.0f, 1e-6f) << "holds between its stand distances";
}

// A soldier holds his fire while one of his own stands between him and the player, and fires
// once the way is clear.
TEST_F(AI, HoldsFireWhileAFriendStandsInTheLineOfFire) {
    engine::Object& p = player({0.0f, 0.0f, 15.0f});
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f});
    engine::Object& mate = enemy("Mate", {0.0f, 0.0f, 7.0f}, 180.0f);
    // With the mate's controller off, he neither moves out of the line nor shoots, so a hit on the
    // player can only come from the first enemy.
    ai(mate).set_enabled(false);  // stands still, facing his mate
    // The player's 15 lies between 6 and 20, so the enemy has no reason to walk and clear the line
    // by himself.
    ai(e).max_stand_distance = 20.0f;
    ai(e).min_stand_distance = 6.0f;
    ai(e).alert();
    run_for(3.0f);
    EXPECT_TRUE(hits(mate).empty()) << "shot through his friend";
    EXPECT_TRUE(hits(p).empty());
    mate.set_position({4.0f, 0.0f, 7.0f});
    run_for(3.0f);
    EXPECT_TRUE(hits(mate).empty());
    EXPECT_FALSE(hits(p).empty()) << "fires once the way is clear";
}

TEST_F(AI, TooCloseBacksAway) {
    player({0.0f, 0.0f, 3.0f});
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f});
    // Alerting skips the reaction delay, so a single step already shows the retreat.
    ai(e).alert();
    step(1);
    EXPECT_LT(glm::dot(motor(e).movement_direction(), engine::kForward), 0.0f);
}

TEST_F(AI, HurtCharacterAlertsItsKindWithinFriendHurtDistance) {
    // The player is far off and behind everyone, so awareness here can only come from the hit and
    // not from sight.
    player({0.0f, 0.0f, -200.0f});
    engine::Object& hurt = enemy("Hurt", {0.0f, 0.0f, 0.0f});
    engine::Object& near = enemy("Near", {8.0f, 0.0f, 0.0f});
    engine::Object& far = enemy("Far", {12.0f, 0.0f, 0.0f});
    engine::Object& deer = character("Deer", {3.0f, 0.0f, 0.0f});
    deer.add_component<kit::AIController>()->animal = true;
    engine::Object& asleep = enemy("Inactive", {6.0f, 0.0f, 0.0f});
    asleep.set_active(false);
    // Ones that come and go before the shot: the alert must reach the rest, and not them.
    engine::Object& gone = enemy("Gone", {2.0f, 0.0f, 0.0f});
    engine::Object& stays = enemy("Stays", {5.0f, 0.0f, 0.0f});
    engine::Object& off = enemy("Disabled", {7.0f, 0.0f, 0.0f});
    rt().destroy(gone);
    // The step lets the destruction take effect, and lets the remaining controllers run once
    // before the alert.
    step(1);
    ai(off).set_enabled(false);
    engine::Object& late = enemy("Late", {7.0f, 0.0f, 0.0f});
    // All stand on the x axis, so x is the distance: 8, 5 and 7 are within 10, and 12 is not. The
    // deer at 3 is near enough and is left out for its kind alone.
    ai(hurt).friend_hurt_distance = 10.0f;
    // The alert spreads inside this call, as the checks follow without a step.
    rt().send_message(hurt, kit::kHitMessage, kit::HitRecord{});
    EXPECT_TRUE(ai(hurt).is_aware());
    EXPECT_TRUE(ai(near).is_aware());
    EXPECT_TRUE(ai(stays).is_aware());
    EXPECT_TRUE(ai(late).is_aware());
    EXPECT_FALSE(ai(far).is_aware());
    EXPECT_FALSE(ai(deer).is_aware()) << "another kind";
    EXPECT_FALSE(ai(off).is_aware()) << "disabled";
    EXPECT_FALSE(ai(asleep).is_aware()) << "on an inactive object";
}

TEST_F(AI, AnAnimalHasNoGunAndRunsAway) {
    engine::Object& p = player({0.0f, 0.0f, 5.0f});
    engine::Object& deer = character("Deer", {0.0f, 0.0f, 0.0f});
    auto* a = deer.add_component<kit::AIController>();
    a->animal = true;
    a->reaction_delay = 0.0f;
    run_for(1.0f);
    EXPECT_TRUE(a->is_aware());
    EXPECT_TRUE(hits(p).empty());
    EXPECT_LT(deer.position().z, -1.0f);
}

TEST_F(AI, PauseHoldSkipsTheWholeStep) {
    engine::Object& p = player({0.0f, 0.0f, 15.0f});
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f});
    bool paused = true;
    // The hook reads the local flag by reference, so changing the flag later takes effect at once.
    // TearDown drops the hook before the runtime is torn down.
    kit::ExtensionPoints::is_paused = [&] { return paused; };
    // Two seconds would be four times the reaction delay, so staying Unaware shows that noticing
    // is held as well as firing.
    run_for(2.0f);
    EXPECT_EQ(ai(e).awareness(), kit::Awareness::Unaware);
    ai(e).alert();
    run_for(2.0f);
    EXPECT_TRUE(hits(p).empty()) << "no firing while paused";
    paused = false;
    // The alert given during the pause is kept, so the first free step fires.
    step(1);
    EXPECT_FALSE(hits(p).empty());
}

TEST_F(AI, DeadCharacterDoesNothing) {
    engine::Object& p = player({0.0f, 0.0f, 15.0f});
    engine::Object& e = enemy("E", {0.0f, 0.0f, 0.0f});
    // Alerted first, so that without the death message he would be ready to fire.
    ai(e).alert();
    rt().send_message(e, kit::kDeadMessage);
    run_for(2.0f);
    EXPECT_TRUE(hits(p).empty());
}

}  // namespace kit_test
