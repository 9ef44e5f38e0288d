/*
 * Runs menu scenes against real files and records what they cause outside themselves. SetUp resets
 * the engine's global state, installs a recording mixer and a platform sink, and writes a
 * temporary content folder with an empty file for each scene in the build list. A test then
 * replaces one of those files with its own YAML, often from main_menu_scene, loads it, and presses
 * buttons by path or calls the component. Effects collect in two lists, events and plays, which
 * the helpers search. Mixer and sink both point back into the fixture, so TearDown detaches them
 * before the fixture goes away.
 */
#pragma once
// Menus and start-up screens under test: a clean store and statics, a content folder whose build
// list names every scene the screens load (Startup is build index 0, Main_Menu 1, Selection 2),
// the platform events (scene loads, links, ads, quit) and every sound the mixer is asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/input.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/net/reachability.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/ui.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/ads/MiniADdIcon2_script.hpp"
#include "game/ads/NativeAdScene.hpp"
#include "game/ads/game_settings.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/menus/RX19_Main_Menu.hpp"
#include "game/menus/ShowLoadingPanel.hpp"
#include "tests/support/game_fixture.hpp"

namespace menus_test {

/// One sound start: the clip's name, the game time it started at, and whether it loops.
struct Play {
    // Empty when the voice had no clip, so such a start is still listed.
    std::string clip;
    // Taken from the runtime's clock and not from the time passed to the mixer, so it can be
    // compared with the times given to run_game_time.
    double at;
    bool loop;
};

/// A silent mixer that also lists every voice it is asked to start.
class RecordingMixer : public engine::SilentMixer {
  public:
    // Keeps a reference to the caller's list, which must outlive the mixer.
    explicit RecordingMixer(std::vector<Play>& plays) : plays_(plays) {}
    // Records first, then lets the silent mixer handle the voice as usual, so the caller gets a
    // voice id from it as it would without the recording.
    engine::VoiceId play(const engine::Voice& v, double now) override {
        plays_.push_back({v.clip ? v.clip->name : "", engine::runtime().time(), v.loop});
        return SilentMixer::play(v, now);
    }

  private:
    std::vector<Play>& plays_;
};

/// Every scene the screens under test load, in build order.
inline const std::vector<std::string> kBuildScenes = {
    "Startup", "Main_Menu", "Selection", "Game_Play", "init",     "Truck1",   "Truck2",
    "Truck3",  "Truck4",    "Heli1",     "Heli2",     "Heli3",    "Heli4",    "jet1",
    "jet2",    "jet3",      "jet4",      "Enemies1",  "Enemies2", "Enemies3", "Enemies4"};

/// The main menu scene: the menu component, the click sound, the main panel's buttons bound to
/// the menu's operations, and the level selection with `levels` level buttons (Levels/L<i> bound
/// to SelectLevel(i), each with its lock Locks/K<i>) in two missions.
inline std::string main_menu_scene(int levels = 10, bool with_loading = true,
                                   bool with_click_sound = true) {
    // The YAML is joined from pieces, and its nesting depends on the exact leading spaces of each
    // one. A piece that continues a block must start at the same column as the lines before it.
    std::string s = R"(
objects:
  - name: Menu
    components:
      - RX19_Main_Menu:
)";
    // The ten spaces put this key level with ExitPanel and the menu's other fields. Leaving the
    // line out leaves the field unset, while the Loading object itself stays in the scene.
    if (with_loading) s += "          loading: Canvas/Loading\n";
    s += R"(          ExitPanel: Canvas/Exit
          MainMenuPanel: Canvas/Main
          LevelSelection: Canvas/Selection
          Setting_Panel: Canvas/Settings
          handimg: Canvas/Main/Hand
          lodingminiad: Canvas/MiniAd
          PrivacySubPanel: Canvas/Privacy
          Playbtn: Canvas/Main/Play
          RateBtn: Canvas/Main/Rate
          Morebtn: Canvas/Main/More
          ExitBtn: Canvas/Main/ExitBtn
          PrivacyBtn: Canvas/Main/PrivacyBtn
)";
    // Without this object the menu's lookup of the click sound by name fails, which one of the
    // tests relies on.
    if (with_click_sound)
        s += R"(  - name: ButtonClickSound
    components:
      - AudioSource: {play_on_awake: false, clip: click}
)";
    s += R"(  - name: Canvas
    components: [Canvas]
    children:
      - {name: Loading, active: false}
      - {name: MiniAd}
      - {name: Exit, active: false}
      - {name: Settings, active: false}
      - {name: Privacy, active: false}
      - name: Main
        children:
          - {name: Hand}
          - name: Play
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnPlayButtonClicked}]}}]
          - name: Continue
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnClickContinue}]}}]
          - name: NewGame
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnClickNewGame}]}}]
          - name: Reset
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnReset}]}}]
          - name: Hard
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.Mode, arg: Hard}]}}]
          - name: Rate
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnRateButtonClicked}]}}]
          - name: More
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnMoreButtonClicked}]}}]
          - name: ExitBtn
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnExit}]}}]
          - name: PrivacyBtn
            components: [{Button: {on_click: [{target: Menu, call: RX19_Main_Menu.OnClickPrivacy}]}}]
      - name: Selection
        active: false
        components:
          - RX19_Mission_Selection:
              Levels: [)";
    // The comma goes before every entry but the first: two levels give
    // "Canvas/Selection/Levels/L0, Canvas/Selection/Levels/L1" between the brackets. The objects
    // behind these paths are written further down with the same numbering, so both loops must run
    // over the same range.
    for (int i = 0; i < levels; ++i)
        s += (i ? ", " : "") + ("Canvas/Selection/Levels/L" + std::to_string(i));
    s += "]\n              LevelLocks: [";
    for (int i = 0; i < levels; ++i)
        s += (i ? ", " : "") + ("Canvas/Selection/Locks/K" + std::to_string(i));
    // Missions and containers are listed in the same order, with Levels first and Levels2 second.
    // Levels2 has no children, so all the level buttons are in the first container.
    s += R"(]
              Missions: [Canvas/Selection/M0, Canvas/Selection/M1]
              LevelsContainer: [Canvas/Selection/Levels, Canvas/Selection/Levels2]
              BackMissions: Canvas/Selection/BackMissions
              BackMain: Canvas/Selection/BackMain
        children:
          - name: M0
            components: [{Button: {on_click: [{target: Canvas/Selection, call: RX19_Mission_Selection.SelectMission, arg: "0"}]}}]
          - name: M1
            components: [{Button: {on_click: [{target: Canvas/Selection, call: RX19_Mission_Selection.SelectMission, arg: "1"}]}}]
          - {name: BackMissions, active: false}
          - {name: BackMain, active: false}
          - {name: Levels2, active: false}
          - name: Locks
            children:
)";
    for (int i = 0; i < levels; ++i) s += "              - {name: K" + std::to_string(i) + "}\n";
    s += R"(          - name: Levels
            active: false
            children:
)";
    // Each button and the container around it start inactive, so a test that finds one shown knows
    // the code under test did it. The index is written in quotes because the button passes its
    // argument as text, as the mission buttons do.
    for (int i = 0; i < levels; ++i)
        s += "              - name: L" + std::to_string(i) +
             "\n                active: false\n                components: [{Button: {on_click: "
             "[{target: Canvas/Selection, call: RX19_Mission_Selection.SelectLevel, arg: \"" +
             std::to_string(i) + "\"}]}}]\n";
    return s;
}

// Tests that need more state derive from this class and add it after calling this SetUp, as the
// main menu tests do with their ad ids.
class MenusFixture : public testing_support::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        engine::Platform::reset_for_tests();
        engine::AdPlatform::reset_for_tests();
        engine::Analytics::reset_for_tests();
        engine::Input::reset();
        // Fixes the network state as reachable, so results do not depend on the machine running
        // the tests.
        engine::set_reachability_override(true);
        engine::AudioMixer::install(std::make_unique<RecordingMixer>(plays));
        // Scenes refer to clips by name, so each name a test scene uses must be registered before
        // that scene loads. The samples are ten zeros, since only the start of a sound is checked.
        for (const char* name : {"click", "button", "clip1", "clip2", "clip3"})
            engine::register_audio_clip(
                name, engine::AudioClip::create(name, 100, std::vector<float>(10)));
        // Added after the resets so that the list holds only what the test causes. The text is
        // copied because the sink receives just a view of it.
        sink_ = engine::add_platform_sink([this](std::string_view e) { events.emplace_back(e); });
        make_content_dir();
    }
    // The sink captures this fixture and the mixer refers to its plays list, so both are detached
    // first. The content folder is deleted last, after the base class has finished its own
    // teardown.
    void TearDown() override {
        engine::remove_platform_sink(sink_);
        engine::AudioMixer::install(nullptr);
        engine::set_reachability_override(std::nullopt);
        engine::Input::reset();
        GameFixture::TearDown();
        std::filesystem::remove_all(content_);
    }

    /// Writes the scene file of a build-list scene (all start as empty scenes).
    void write_scene(const std::string& name, const std::string& yaml) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and is complete before a load reads it. Writing the same name again replaces
        // the earlier text.
        std::ofstream(content_ / "scenes" / (name + ".yaml")) << yaml;
    }
    /// Loads a build-list scene now, with its build index, and runs its first frame.
    void load_build_scene(const std::string& name, const std::string& yaml) {
        // The file must be written first, because the load is given only the scene's name and
        // finds the text through the build list.
        write_scene(name, yaml);
        rt().load_scene_now(name);
        step();
    }
    /// Runs frames until t seconds of game time have passed (at most limit seconds of real time).
    void run_game_time(double t, double limit = 120.0) {
        // Game time stands still at time scale zero, so the loop also needs an end in real time.
        // Reaching that limit is not reported, and the test's own checks have to notice it. The
        // small margin in the loop keeps rounding in the summed frame times from adding one more
        // frame.
        const double end = rt().time() + t;
        const double real_end = rt().real_time() + limit;
        while (rt().time() + 1e-6 < end && rt().real_time() < real_end) step();
    }

    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        // Throwing makes a mistyped path fail the test with the path in the message. The helpers
        // below go through here, so a missing object never passes for an inactive one.
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool active(const std::string& path) { return obj(path).active_self(); }
    bool click(const std::string& path) {
        return obj(path).require_component<engine::Button>().click();
    }
    // Compares the whole text, so the expected event must include any suffix such as "(not
    // initialised)".
    bool has_event(const std::string& e) const {
        return std::find(events.begin(), events.end(), e) != events.end();
    }
    // Counts starts since SetUp, because the fixture does not clear the list between scenes.
    int plays_of(const std::string& clip) const {
        return static_cast<int>(std::count_if(plays.begin(), plays.end(),
                                              [&](const Play& p) { return p.clip == clip; }));
    }
    engine::Store& store() { return engine::store(); }

    std::vector<std::string> events;
    std::vector<Play> plays;

  private:
    void make_content_dir() {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
        // characters in place. Each test gets its own folder, so tests running side by side do not
        // overwrite each other's scenes.
        char path[] = "/tmp/ridgeline-menus-XXXXXX";
        ASSERT_NE(mkdtemp(path), nullptr);
        content_ = path;
        std::filesystem::create_directories(content_ / "scenes");
        std::ofstream build(content_ / "build.yaml");
        build << "scenes:\n";
        // The order of the entries sets the build indices, starting with Startup at 0. The first
        // line written is "  - Startup: scenes/Startup.yaml", relative to the content folder.
        for (const std::string& s : kBuildScenes) {
            build << "  - " << s << ": scenes/" << s << ".yaml\n";
            write_scene(s, "objects: []\n");
        }
        // The stream is still in scope here, so it is closed by hand to get the whole list onto
        // disk before the runtime is pointed at the folder.
        build.close();
        rt().set_content_dir(content_.string());
    }

    std::filesystem::path content_;
    int sink_ = 0;
};

}  // namespace menus_test
