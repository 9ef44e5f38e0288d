// The level-0 intro camera: one viewpoint per frame, then the main camera, Play and a paused game.
#include <gtest/gtest.h>

#include "engine/store/store.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "game/cameras/camcontroller.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

// All tests share one scene and differ only in the viewpoint list. The controller's progress is
// read from outside: the follow target tells which viewpoint is current, and the active flags and
// time scale tell whether the intro has ended.
class IntroCamcontroller : public testing_support::GameFixture {
  protected:
    // The argument is pasted in as the value of camposition, so it must be a YAML flow list of
    // object names, such as "[V0, V1]", or "[]" for none.
    void load(const std::string& viewpoints) {
        load_scene_text(R"(
objects:
  - name: UI
    tag: UI
    components:
      # Only reached for its Play control: the level itself is not here.
      - RX19_Game_Controller: {PlayButton: UI/Play, enabled: false}
    children:
      - name: Play
  - name: MainCam
    active: false
  - name: IntroCam
    components:
      - SmoothFollow: {}
  - name: V0
    position: [0, 0, 0]
  - name: V1
    position: [10, 0, 0]
  - name: V2
    position: [20, 0, 0]
  - name: CamControl
    tag: camcontrol
    components:
      - camcontroller: {Maincam: MainCam, introcam: IntroCam, camposition: )" +
                        viewpoints + "}\n");
    }
    // The path must exist in the loaded scene, since the result is dereferenced unchecked.
    engine::Object& obj(const char* path) { return *rt().find_path(path); }
    engine::Object* target() { return obj("IntroCam").get_component<SmoothFollow>()->target.get(); }
    camcontroller& cc() { return *obj("CamControl").get_component<camcontroller>(); }
};

TEST_F(IntroCamcontroller, VisitsOneViewpointPerFrameThenEndsOneFrameLater) {
    GlobalScripts::CurrLevelIndex = 0;
    load("[V0, V1, V2]");
    const char* expected[] = {"V0", "V1", "V2"};
    // Frames 1 to 3 show V0, V1 and V2. The end needs a call of its own, so three viewpoints take
    // four steps.
    for (int frame = 0; frame < 3; ++frame) {
        step();
        ASSERT_NE(target(), nullptr);
        EXPECT_EQ(target()->name(), expected[frame]) << "frame " << frame + 1;
        EXPECT_FALSE(obj("UI/Play").active_self()) << "Play is hidden during the fly-through";
        EXPECT_FALSE(obj("MainCam").active_self());
        EXPECT_FLOAT_EQ(rt().time_scale(), 1.0f);
    }
    step();  // the fourth call
    EXPECT_TRUE(obj("MainCam").active_self());
    EXPECT_FALSE(obj("IntroCam").active_self());
    EXPECT_TRUE(obj("UI/Play").active_self());
    EXPECT_FLOAT_EQ(rt().time_scale(), 0.0f);
    // Back at 0, so a later call begins with the first viewpoint again.
    EXPECT_EQ(cc().num, 0);
    // Nothing further is scheduled: the game waits for Play.
    EXPECT_FALSE(cc().is_invoking("swichposition"));
}

TEST_F(IntroCamcontroller, EmptyViewpointListEndsAtOnce) {
    load("[]");
    step();
    EXPECT_TRUE(obj("MainCam").active_self());
    EXPECT_FALSE(obj("IntroCam").active_self());
    EXPECT_TRUE(obj("UI/Play").active_self());
    EXPECT_FLOAT_EQ(rt().time_scale(), 0.0f);
}

TEST_F(IntroCamcontroller, ALaterCallStartsTheCycleAgainAndLastcamFollowsCampoint) {
    load("[V0, V1]");
    // Two viewpoints plus the ending call make three steps, which leaves the game paused.
    step(3);
    ASSERT_FLOAT_EQ(rt().time_scale(), 0.0f);
    // Called directly and checked without a step, so the stopped time scale plays no part.
    cc().swichposition();  // the controller's next-level path calls it again
    EXPECT_EQ(target()->name(), "V0");
    EXPECT_FALSE(obj("UI/Play").active_self());

    // V2 is not in this scene's viewpoint list, so it can become the target only through campoint.
    cc().campoint = &obj("V2");
    obj("IntroCam").set_active(false);
    cc().lastcam();
    EXPECT_TRUE(obj("IntroCam").active_self());
    EXPECT_EQ(target()->name(), "V2");
}

}  // namespace
