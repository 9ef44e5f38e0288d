// The objective guide: the HUD's step line through a level's objectives (the kill count, the
// done line, its sound), the marker on the place of a secure or rescue objective, what the
// player carries and what a rescue leaves; and where a marker goes on the screen.
#include "game/objectives/ObjectiveGuide.hpp"

#include "tests/game/objectives/objective_scene.hpp"

namespace objective_tests {
namespace {

using engine::Vec2;
using engine::Vec3;

const std::string kGuide = R"(
  - name: Step
    components:
      - Text
      - AudioSource: {play_on_awake: false}
      - ObjectiveGuide: {stepText: Step, doneSeconds: 0.5, doneSound: objective_done}
  - name: Carried
    active: false
  - name: Passenger
    active: false
)";

class Guide : public ObjectiveScene {
  protected:
    ObjectiveGuide& guide() { return *obj("Step").get_component<ObjectiveGuide>(); }
    std::string line() { return obj("Step").get_component<engine::Text>()->text; }
    Objective& objective(int i) { return handler().AllObjectives[0].All.at(i); }
    void run_real(double seconds) {
        const double end = rt().real_time() + seconds;
        while (rt().real_time() < end) step();
    }
};

TEST_F(Guide, TheStepLineFollowsTheObjectivesWithADoneLineAndAMarkerOnEachPlace) {
    load({{{"Kill", 2}, {"Secure", 0, 1}, {"Rescue", 0, 1}}}, {}, kGuide);
    objective(0).Step = "Take out the guards";
    objective(1).Step = "Reach the prisoner";
    objective(1).Done = "Prisoner freed";
    objective(1).Carried = &obj("Carried");
    objective(2).Step = "Carry him to the jeep";
    objective(2).ShownWhenDone = &obj("Passenger");
    engine::Object& prisoner = obj("Props/" + prop(0, 1, 0));
    engine::Object& jeep = obj("Props/" + prop(0, 2, 0));
    prisoner.set_position({30, 0, 40});
    jeep.set_position({-20, 0, 10});
    obj("Player").set_position({30, 0, 0});
    step();
    EXPECT_EQ(line(), "") << "nothing before the level's mechanics start";

    auto& h = handler();
    h.InitObjeiveMech();
    step();
    EXPECT_EQ(line(), "Take out the guards  0/2");
    EXPECT_FALSE(guide().marker_point()) << "a kill objective's targets are not marked";
    h.EnemyKilled();
    step();
    EXPECT_EQ(line(), "Take out the guards  1/2");

    // The kill objective done: the general done line (it has no text of its own) and the sound,
    // through the fade and a moment after; then the next step, its place marked.
    h.EnemyKilled();
    step();
    EXPECT_EQ(line(), "OBJECTIVE COMPLETE");
    EXPECT_EQ(guide().completions(), 1);
    EXPECT_TRUE(obj("Step").get_component<engine::AudioSource>()->is_playing());
    finish_fade();  // 3.3 s of real time in the kill's slow motion
    EXPECT_EQ(line(), "Reach the prisoner");
    ASSERT_TRUE(guide().marker_point());
    EXPECT_EQ(*guide().marker_point(), Vec3(30, 2.2f, 40));
    EXPECT_NEAR(guide().marker_distance(), std::sqrt(2.2f * 2.2f + 40 * 40), 1e-3);
    EXPECT_FALSE(obj("Carried").active_self());

    // Reached: the checkpoint goes, the objective's own done line; in the carry stance that
    // follows the prisoner is carried, and the jeep is marked.
    prisoner.set_active(false);
    h.Progressed();
    step();
    EXPECT_FALSE(guide().marker_point());
    EXPECT_EQ(line(), "Prisoner freed");
    finish_fade();
    run_real(0.6);
    EXPECT_EQ(line(), "Carry him to the jeep");
    EXPECT_TRUE(obj("Carried").active_self());
    ASSERT_TRUE(guide().marker_point());
    EXPECT_EQ(*guide().marker_point(), Vec3(-20, 2.2f, 10));

    // The rescue ends the level: the carry ends and the rescued one shows where they were taken.
    h.Progressed();
    step();
    EXPECT_TRUE(h.LevelCompleted);
    EXPECT_EQ(guide().completions(), 3);
    EXPECT_FALSE(obj("Carried").active_self());
    EXPECT_TRUE(obj("Passenger").active_self());
    EXPECT_FALSE(guide().marker_point());
}

TEST_F(Guide, NoMarkerWhileTheHudIsOffAndNothingWhileTheScopeIsUp) {
    load({{{"Secure", 0, 1}}}, {}, kGuide + R"(
  - name: Hud2
    components: [Canvas]
  - name: ScopePicture
    active: false
)");
    guide().hud = obj("Hud2").get_component<engine::Canvas>();
    guide().scope = &obj("ScopePicture");
    objective(0).Step = "Reach the radio";
    handler().InitObjeiveMech();
    step();
    EXPECT_TRUE(guide().marker_point());
    obj("ScopePicture").set_active(true);
    step();
    EXPECT_FALSE(guide().marker_point());
    EXPECT_EQ(line(), "") << "through the scope the view is the shot's alone";
    obj("ScopePicture").set_active(false);
    obj("Hud2").get_component<engine::Canvas>()->set_enabled(false);
    step();
    EXPECT_FALSE(guide().marker_point());
    EXPECT_EQ(line(), "Reach the radio") << "the line itself goes with its canvas";
}

TEST_F(Guide, AMarkerSitsOnItsPlaceInViewElseOnTheEdgeTowardIt) {
    load({{{"Kill", 0}}});
    engine::Object& eye = make_object("Eye");
    auto& camera = *eye.add_component<engine::Camera>();  // at the origin, looking along +z
    const Vec2 screen(1280, 720);
    const float margin = 40;
    struct Case {
        const char* what;
        Vec3 point;
        bool on_screen;
        Vec2 at;      // where the marker goes (for an edge marker, x or y is checked)
        Vec2 toward;  // off screen
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 10}, true, {640, 360}, {}},
        {"far to the right", {100, 0, 10}, false, {1240, 360}, {1, 0}},
        {"high above", {0, 100, 10}, false, {640, 40}, {0, -1}},
        {"straight behind", {0, 0, -10}, false, {640, 680}, {0, 1}},
        {"straight behind and below", {0, -8, -10}, false, {640, 680}, {0, 1}},
        {"level with the camera, to the left", {-20, 0, 0}, false, {40, 360}, {-1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MarkerPlacement m = place_marker(camera, c.point, screen, margin);
        EXPECT_EQ(m.on_screen, c.on_screen);
        EXPECT_NEAR(m.at.x, c.at.x, 0.5f);
        EXPECT_NEAR(m.at.y, c.at.y, 0.5f);
        if (!c.on_screen) {
            EXPECT_NEAR(m.toward.x, c.toward.x, 1e-3f);
            EXPECT_NEAR(m.toward.y, c.toward.y, 1e-3f);
        }
    }
    // Off to one side and a little up: on the right edge, inside the margins.
    const MarkerPlacement m = place_marker(camera, {40, 3, 10}, screen, margin);
    EXPECT_FALSE(m.on_screen);
    EXPECT_NEAR(m.at.x, 1240, 0.5f);
    EXPECT_GT(m.at.y, margin);
    EXPECT_LT(m.at.y, 360);
}

}  // namespace
}  // namespace objective_tests
