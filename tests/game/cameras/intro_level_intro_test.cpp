// The timed level intro: its viewpoint switches, its end step and the start order of the level
// (objectives first, then the play state, with Play hidden until then).
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/store/store.hpp"
#include "game/cameras/LevelIntro.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "game/cameras/camcontroller.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// The controller, an objective handler whose level has a two-enemy kill objective, the main and
// the intro camera, three viewpoints and an intro (inactive until the test turns it on).
std::string intro_scene(const std::string& dummies, bool with_handler = true,
                        bool with_camcontroller = false, const std::string& extra_fields = "") {
    // The pieces are joined into one YAML text. Each optional block continues the objects list, so
    // its two-space indentation must match the pieces around it.
    std::string s = R"(
templates:
  enemy:
    name: Enemy
objects:
  - name: UI
    tag: UI
    components:
      - RX19_Game_Controller: {PlayButton: UI/Play, enemy_Killed: UI/Kills}
    children:
      - name: Play
      - name: Kills
        components: [Text]
)";
    // AllObjectives holds a Secure entry and then a Kill entry. With CurrLevelIndex at 1 the Kill
    // entry applies, and its two AsociatedObjects give the two enemies that the tests count.
    if (with_handler)
        s += R"(
  - name: Mission
    components:
      - KTOne_ObjectiveHandler:
          LevelsOrder: [0, 1]
          TargetText: Mission/Texts/Target
          Total_EnemyText: Mission/Texts/Total
          lastcheckpointtext: Mission/Texts/Panel/Message
          AllObjectives:
            - All:
                - type: Secure
            - All:
                - type: Kill
                  AsociatedObjects:
                    - {Template: enemy, AObject: Mission/M0}
                    - {Template: enemy, AObject: Mission/M1}
    children:
      - name: M0
      - name: M1
      - name: Texts
        children:
          - name: Target
            components: [Text]
          - name: Total
            components: [Text]
          - name: Panel
            active: false
            children:
              - name: Message
                components: [Text]
)";
    // The main camera starts with mask 1, the same value as Before, so a mask of 6 can only come
    // from the running intro. extra_fields lands on a line of its own at the depth of the
    // LevelIntro fields, which makes "delay: 7" a sibling of ToEnable; when empty it leaves a
    // blank line.
    s += R"(
  - name: MainCamera
    tag: MainCamera
    components:
      - Camera: {culling_mask: 1}
  - name: IntroCam
    active: false
    components:
      - Camera
      - SmoothFollow
  - name: D0
    active: false
    position: [0, 10, 0]
  - name: D1
    active: false
    position: [50, 10, 0]
  - name: D2
    active: false
    position: [100, 10, 0]
  - name: Extra
    active: false
  - name: Intro
    active: false
    components:
      - LevelIntro:
          MainCam: MainCamera
          Before: 1
          After: 6
          Cam: IntroCam
          ToEnable: [Extra]
          )" +
         extra_fields + "\n          CamDummies: " + dummies + "\n";
    // This sequencer gets its own camera, IntroCam0, but shares D0 to D2 with the timed intro. The
    // separate camera lets a test tell which of the two sequences has ended.
    if (with_camcontroller)
        s += R"(
  - name: IntroCam0
    components:
      - SmoothFollow
  - name: CamControl
    tag: camcontrol
    components:
      - camcontroller: {Maincam: MainCamera, introcam: IntroCam0, camposition: [D0, D1, D2]}
)";
    return s;
}

// The running sums are 2, 2 + 3 = 5 and 5 + 4 = 9: D1 takes over at 2 s, D2 at 5 s, and the end
// follows at 9 + 1 = 10 s.
const char* kThreeDummies =
    "[{CamDummy: D0, delay: 2}, {CamDummy: D1, delay: 3}, {CamDummy: D2, delay: 4}]";

// The Intro object is loaded inactive, so each test chooses when the sequence begins by activating
// it. Its delays count from that moment, not from the loading of the scene.
class IntroLevelIntro : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        // Selects the Kill objective. A test that wants another level must set the index again
        // before it loads its scene.
        GlobalScripts::CurrLevelIndex = 1;
    }
    engine::Object& obj(const char* path) { return *rt().find_path(path); }
    LevelIntro& intro() { return *obj("Intro").get_component<LevelIntro>(); }
    std::string target() {
        // An unset target becomes an empty string, so a comparison fails with a readable message
        // instead of dereferencing null.
        auto* t = obj("IntroCam").get_component<SmoothFollow>()->target.get();
        return t ? t->name() : "";
    }
    engine::LayerMask main_mask() {
        return obj("MainCamera").get_component<engine::Camera>()->culling_mask;
    }
    RX19_Game_Controller& controller() { return *RX19_Game_Controller::instance; }
    /// Runs until scaled game time reaches t (the time scale stays 1 in these tests).
    void run_to(double t) {
        // The small tolerance keeps a rounding error just below t from costing one more step. The
        // guard ends the loop if the time scale drops to 0, where game time would never reach t.
        // Its ASSERT leaves only this helper, not the calling test.
        for (int guard = 0; rt().time() + 1e-6 < t; ++guard) {
            ASSERT_LT(guard, 100000) << "game time stands still at " << rt().time();
            step();
        }
    }
};

TEST_F(IntroLevelIntro, SwitchesAtTheRunningSumsAndEndsOneSecondAfterTheLast) {
    load_scene_text(intro_scene(kThreeDummies));
    step();
    obj("Intro").set_active(true);
    // One step has already run, so the times below are offsets from t0. No step follows the
    // activation before the first checks: the opening viewpoint, the mask and the schedule must
    // all be set up within set_active.
    const double t0 = rt().time();
    EXPECT_EQ(main_mask().bits(), 6u);
    EXPECT_EQ(target(), "D0");
    EXPECT_TRUE(obj("D0").active_self());
    EXPECT_TRUE(obj("IntroCam").active_self());
    EXPECT_TRUE(obj("Extra").active_self());
    // The index names the next viewpoint, not the current one: 1 while D0 is shown, and 3 once D2,
    // the last, is up.
    EXPECT_EQ(intro().index, 1);
    EXPECT_FLOAT_EQ(intro().Cdelay, 9.0f);
    EXPECT_FLOAT_EQ(intro().delay, 10.0f);  // the viewpoint delays plus 1 s

    struct Case {
        double at;
        const char* target;
        int index;
    };
    // The samples lie on both sides of the switches at 2 s and 5 s. Those at 9.1 and 9.9 show that
    // the sum of the delays, 9 s, does not yet end the intro.
    for (const Case& c : {Case{1.9, "D0", 1}, Case{2.1, "D1", 2}, Case{4.9, "D1", 2},
                          Case{5.1, "D2", 3}, Case{9.1, "D2", 3}, Case{9.9, "D2", 3}}) {
        run_to(t0 + c.at);
        EXPECT_EQ(target(), c.target) << "at " << c.at;
        EXPECT_EQ(intro().index, c.index) << "at " << c.at;
        EXPECT_TRUE(obj("Intro").active_self()) << "still running at " << c.at;
        EXPECT_FALSE(obj("UI/Play").active_self()) << "Play hidden at " << c.at;
        EXPECT_FALSE(KTOne_ObjectiveHandler::instance->Started);
    }
    // A viewpoint stays active after the camera has moved on; D1 is still on although D2 took over
    // at 5 s.
    EXPECT_TRUE(obj("D1").active_self());
    EXPECT_TRUE(obj("D2").active_self());
    run_to(t0 + 10.05);
    EXPECT_FALSE(obj("Intro").active_self());
    EXPECT_TRUE(KTOne_ObjectiveHandler::instance->Started);
}

TEST_F(IntroLevelIntro, SingleViewpointSchedulesNoSwitchAndEndsAfterItsDelayPlusOne) {
    load_scene_text(intro_scene("[{CamDummy: D0, delay: 2}]"));
    obj("Intro").set_active(true);
    // With no second viewpoint there is nothing to switch to, so only the end is pending, at 2 + 1
    // = 3 s.
    EXPECT_FALSE(intro().is_invoking("SwitchDummy"));
    EXPECT_TRUE(intro().is_invoking("EndIt"));
    EXPECT_FLOAT_EQ(intro().delay, 3.0f);
    run_to(2.9);
    EXPECT_TRUE(obj("Intro").active_self());
    run_to(3.05);
    EXPECT_FALSE(obj("Intro").active_self());
}

TEST_F(IntroLevelIntro, ALongerAuthoredDelayIsKept) {
    // The viewpoints alone would give 1 + 1 + 1 = 3 s, less than the authored 7, so the larger
    // value stands.
    load_scene_text(intro_scene("[{CamDummy: D0, delay: 1}, {CamDummy: D1, delay: 1}]", true, false,
                                "delay: 7"));
    obj("Intro").set_active(true);
    EXPECT_FLOAT_EQ(intro().delay, 7.0f);
    run_to(6.9);
    EXPECT_TRUE(obj("Intro").active_self());
    run_to(7.05);
    EXPECT_FALSE(obj("Intro").active_self());
}

TEST_F(IntroLevelIntro, EndItLeavesEverythingOffAndStartsObjectivesThenPlayOnce) {
    load_scene_text(intro_scene(kThreeDummies));
    step();
    obj("Intro").set_active(true);
    // The intro began one step after time 0, so its end falls slightly later than 10; the extra
    // 0.1 s covers that.
    run_to(10.1);
    EXPECT_EQ(main_mask().bits(), 1u);  // Before
    for (const char* p : {"D0", "D1", "D2", "IntroCam", "Extra", "Intro"})
        EXPECT_FALSE(obj(p).active_self()) << p;
    auto& handler = *KTOne_ObjectiveHandler::instance;
    EXPECT_TRUE(handler.Started);
    EXPECT_EQ(handler.Enemies, 2);
    EXPECT_EQ(controller().State, GameStates::Start);
    // The Play control comes up only now, with the level's objectives in place.
    EXPECT_TRUE(obj("UI/Play").active_self());
    // Counting the objects by the template's name checks the spawning itself, independently of the
    // handler's own Enemies counter.
    int enemies = 0;
    for (engine::Object* o : rt().all_objects())
        if (o->name() == "Enemy") ++enemies;
    EXPECT_EQ(enemies, 2);

    // A second end (a stray call by name) starts nothing twice.
    intro().EndIt();
    // A repeated start would spawn another pair and bring the count to 4.
    enemies = 0;
    for (engine::Object* o : rt().all_objects())
        if (o->name() == "Enemy") ++enemies;
    EXPECT_EQ(enemies, 2);
    EXPECT_EQ(handler.Enemies, 2);
}

TEST_F(IntroLevelIntro, AViewpointTheSceneLacksDoesNotKeepTheLevelFromStarting) {
    // The unset viewpoint fails the intro's switch to it, and only that.
    allow_error_lines("Intro:LevelIntro.on_enable: unset object reference");
    load_scene_text(intro_scene("[{CamDummy: null, delay: 2}, {CamDummy: D1, delay: 1}]"));
    step();
    obj("Intro").set_active(true);
    // The unset viewpoint's delay still counts: 2 + 1 + 1 = 4 s. The end must therefore be
    // scheduled even though the first switch fails.
    run_to(4.1);
    EXPECT_FALSE(obj("Intro").active_self());
    EXPECT_TRUE(KTOne_ObjectiveHandler::instance->Started);
    EXPECT_EQ(controller().State, GameStates::Start);
}

TEST_F(IntroLevelIntro, WithoutTheObjectiveHandlerThePlayStateDoesNotStart) {
    // The order is an invariant: the play state is never started ahead of the objectives.
    allow_error_lines("missing KTOne_ObjectiveHandler reference");
    load_scene_text(intro_scene(kThreeDummies, /*with_handler=*/false));
    step();
    obj("Intro").set_active(true);
    run_to(10.1);
    EXPECT_NE(controller().State, GameStates::Start);
    EXPECT_FALSE(obj("UI/Play").active_self());
}

TEST_F(IntroLevelIntro, OnLevelZeroTheIntroCameraWaitsForTheTimedIntroBeforePausing) {
    // Replaces the level 1 chosen in SetUp, and must come before the scene is loaded.
    GlobalScripts::CurrLevelIndex = 0;
    load_scene_text(intro_scene(kThreeDummies, true, /*with_camcontroller=*/true));
    obj("Intro").set_active(true);
    // Three viewpoints and the ending call need four frames, so after ten only the wait for the
    // timed intro can be holding back the pause.
    step(10);  // the level-0 fly-through is long over
    EXPECT_FLOAT_EQ(rt().time_scale(), 1.0f) << "a pause now would freeze the timed intro";
    EXPECT_FALSE(obj("UI/Play").active_self());
    // run_to would be the wrong tool here: once the pause sets the time scale to 0, game time
    // stands still and a later target is never reached.
    run_for(10.5f);  // real time: the pause at the end stops game time
    EXPECT_FALSE(obj("Intro").active_self());
    EXPECT_TRUE(KTOne_ObjectiveHandler::instance->Started);
    EXPECT_TRUE(obj("UI/Play").active_self());
    EXPECT_FLOAT_EQ(rt().time_scale(), 0.0f);
    EXPECT_TRUE(obj("MainCamera").active_self());
    EXPECT_FALSE(obj("IntroCam0").active_self());
}

}  // namespace
