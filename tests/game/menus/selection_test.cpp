// The level selection of the main menu and the four level pages.
#include "engine/console/console.hpp"
#include "game/menus/MissionFifthSelection.hpp"
#include "game/menus/MissionFourSelection.hpp"
#include "game/menus/MissionThreeSelection.hpp"
#include "game/menus/MissionTwoSelection.hpp"
#include "game/menus/RX19_Mission_Selection.hpp"
#include "tests/game/menus/menus_fixture.hpp"

#include <sstream>

namespace {

using menus_test::MenusFixture;

// Checks which levels the menus offer as playable, from the stored progress through the buttons
// and locks on screen to the scene that a button loads. Selection enters its scene by a click in
// the main menu, while LevelPages runs the same checks on four page classes listed in kPages and
// reaches them through their common LevelPage base. Both fixtures share the store and the log of
// MenusFixture, so the loops that check progress renew the store before each scene. Progress is
// written before a scene opens because the locks are compared right after it.
class Selection : public MenusFixture {
  protected:
    // Goes in as a player does, by loading the main menu and clicking Play. An ASSERT in a void
    // helper leaves only the helper, so a failed click is reported but the calling test still runs
    // on.
    void open_selection(int levels) {
        load_build_scene("Main_Menu", menus_test::main_menu_scene(levels));
        ASSERT_TRUE(click("Canvas/Main/Play"));
    }
    // Looked up again on each call, because open_selection loads a new scene and a reference kept
    // from before could belong to the old one.
    RX19_Mission_Selection& selection() {
        return obj("Canvas/Selection").require_component<RX19_Mission_Selection>();
    }
    bool interactable(int i) {
        return obj("Canvas/Selection/Levels/L" + std::to_string(i))
            .require_component<engine::Button>()
            .interactable;
    }
    // The lock is an object of its own beside the button, so a level's state takes two checks:
    // interactable and locked have to be opposites.
    bool locked(int i) { return active("Canvas/Selection/Locks/K" + std::to_string(i)); }
};

// The stored number is the index of the last open level, so one more level than that number is
// playable. A stored 3 opens levels 0 to 3, which is four.
TEST_F(Selection, LocksFollowTheStoredUnlockedAndCapIt) {
    struct Case {
        std::optional<int> stored;
        int open;  // levels 0..open-1 playable
        int stored_after;
        int field;
    };
    // Ten levels have indices 0 to 9. A stored 12 therefore opens all ten and is written back as
    // 9, while the field still holds 12; 10 is the smallest value that gets capped.
    for (const Case& c : {Case{std::nullopt, 1, 0, 0}, Case{3, 4, 3, 3}, Case{12, 10, 9, 12},
                          Case{10, 10, 9, 10}}) {
        SCOPED_TRACE(c.stored.value_or(-1));
        engine::set_store(engine::make_memory_store());
        if (c.stored) store().set_int("Unlocked", *c.stored);
        open_selection(10);
        EXPECT_EQ(selection().UnlockedLevels, c.field) << "the field keeps the value read";
        // With nothing stored, the fallback of -1 must come back, which proves that opening the
        // page does not create the key. The stored_after of that first case is not used.
        EXPECT_EQ(store().get_int("Unlocked", -1), c.stored ? c.stored_after : -1);
        EXPECT_TRUE(active("Canvas/Selection/BackMain"));
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(active("Canvas/Selection/Levels/L" + std::to_string(i))) << i;
            EXPECT_EQ(interactable(i), i < c.open) << i;
            EXPECT_EQ(locked(i), i >= c.open) << i;
        }
    }
}

TEST_F(Selection, MissionsOpenTheirContainerAndBackRefreshesOnly) {
    // Opens levels 0 and 1, so level 2 is still locked when the mission is opened.
    store().set_int("Unlocked", 1);
    open_selection(4);
    ASSERT_TRUE(click("Canvas/Selection/M1"));
    EXPECT_TRUE(active("Canvas/Selection/BackMissions"));
    EXPECT_FALSE(active("Canvas/Selection/BackMain"));
    EXPECT_TRUE(active("Canvas/Selection/Levels2"));
    EXPECT_FALSE(active("Canvas/Selection/M0"));
    EXPECT_FALSE(active("Canvas/Selection/M1"));
    // Raised while the page is already open, so level 2 can become playable only through the
    // refresh in OnBackToMissions.
    store().set_int("Unlocked", 2);
    selection().OnBackToMissions();
    EXPECT_FALSE(active("Canvas/Selection/BackMissions"));
    EXPECT_TRUE(active("Canvas/Selection/BackMain"));
    EXPECT_TRUE(interactable(2)) << "refreshed";
    EXPECT_TRUE(active("Canvas/Selection/Levels2")) << "the scene's back control closes it";
    EXPECT_FALSE(active("Canvas/Selection/M0"));
}

// The test stores no progress, so level 0 alone is open. A click on a button that is not
// interactable returns false, which is how L2 shows its lock.
TEST_F(Selection, ALockedLevelCannotBeChosen) {
    open_selection(4);
    ASSERT_TRUE(click("Canvas/Selection/M0"));
    EXPECT_FALSE(click("Canvas/Selection/Levels/L2"));
    EXPECT_TRUE(click("Canvas/Selection/Levels/L0"));
}

// --- level pages --------------------------------------------------------------------------------

struct PageCase {
    const char* cls;
    const char* key;
    const char* log_key;
    const char* log_prefix;
    const char* first_scene;
    const char* fourth_scene;
};

// The two key columns differ for pages three and four: they keep their progress under Heli1 and
// jet1 but log the value of Truck1. On the last page the key is enemy1 while the scenes are named
// Enemies1 to Enemies4.
const PageCase kPages[] = {
    {"MissionTwoSelection", "Truck1", "Truck1", "Open Truck1 Level: ", "Truck1", "Truck4"},
    {"MissionThreeSelection", "Heli1", "Truck1", "Open Truck1 Level: ", "Heli1", "Heli4"},
    {"MissionFourSelection", "jet1", "Truck1", "Open Truck1 Level: ", "jet1", "jet4"},
    {"MissionFifthSelection", "enemy1", "enemy1", "Open enemy1 Level: ", "Enemies1", "Enemies4"},
};

class LevelPages : public MenusFixture {
  protected:
    // Puts the page class into the scene by name. Each level button starts not interactable with
    // its Lock child showing, so an open level can only be the page's own work.
    void open_page(const PageCase& p) {
        std::string s = R"(
objects:
  - name: Page
    components:
      - )" + std::string(p.cls) +
                        R"(:
          loading: Loading
          buttonSound: button
          levelsContent: [B1, B2, B3, B4]
      - AudioSource: {play_on_awake: false}
  - {name: Loading, active: false}
)";
        for (int i = 1; i <= 4; ++i)
            s += "  - name: B" + std::to_string(i) +
                 "\n    components: [{Button: {interactable: false}}]\n    children: [{name: "
                 "Lock}]\n";
        load_build_scene("Selection", s);
    }
    // The component's class changes with the page under test, so it is found by a cast to the
    // shared base. A scene without one throws, which fails the test instead of handing out a null.
    LevelPage& page() {
        for (engine::Component* c : obj("Page").get_components<engine::Component>())
            if (auto* p = dynamic_cast<LevelPage*>(c)) return *p;
        throw std::runtime_error("no level page");
    }
    // True only when the button can be pressed and its lock is hidden; either one alone counts as
    // not open.
    bool open(int b) {
        return obj("B" + std::to_string(b)).require_component<engine::Button>().interactable &&
               !active("B" + std::to_string(b) + "/Lock");
    }
};

TEST_F(LevelPages, NoStoredCountOpensExactlyTheFirstLevelAndStoresOne) {
    for (const PageCase& p : kPages) {
        SCOPED_TRACE(p.cls);
        engine::set_store(engine::make_memory_store());
        // Three of the pages log the same prefix, so a line left by the previous page would
        // satisfy the check below.
        log.clear();
        open_page(p);
        EXPECT_EQ(store().get_int(p.key, -1), 1);
        EXPECT_EQ(page().levelOpen, 1);
        EXPECT_TRUE(open(1));
        for (int b = 2; b <= 4; ++b) EXPECT_FALSE(open(b)) << b;
        // The log says 0 although 1 ends up stored, because the line shows the count as it was
        // read.
        EXPECT_TRUE(log.contains(std::string(p.log_prefix) + "0"));
    }
}

TEST_F(LevelPages, StoredCountIsKeptWithinOneToFourAndTheLogShowsTheStoredTruckCount) {
    for (const PageCase& p : kPages) {
        SCOPED_TRACE(p.cls);
        engine::set_store(engine::make_memory_store());
        // Made into a std::string first, since comparing two char pointers would compare addresses
        // and not text.
        const bool logs_own_key = std::string(p.key) == p.log_key;
        if (!logs_own_key) store().set_int("Truck1", 7);  // pages three and four log this one
        store().set_int(p.key, 9);
        log.clear();
        open_page(p);
        // The line shows the value before it is kept within 1..4.
        EXPECT_TRUE(log.contains(std::string(p.log_prefix) + (logs_own_key ? "9" : "7")));
        EXPECT_EQ(store().get_int(p.key, -1), 4);
        for (int b = 1; b <= 4; ++b) EXPECT_TRUE(open(b)) << b;
    }
}

TEST_F(LevelPages, LevelButtonsShowLoadingAndLoadTheirScene) {
    for (const PageCase& p : kPages) {
        SCOPED_TRACE(p.cls);
        open_page(p);
        // Called directly and not clicked, so the lock on button 4 has no say here.
        page().OnBtnLevel4();
        EXPECT_TRUE(active("Loading"));
        step();
        EXPECT_EQ(rt().scene_name(), p.fourth_scene);
        open_page(p);
        page().OnBtnLevel1();
        step();
        EXPECT_EQ(rt().scene_name(), p.first_scene);
    }
    // Four pages with two presses each give 8 sounds.
    EXPECT_EQ(plays_of("button"), 8);
}

TEST_F(LevelPages, BackButtonAndDeviceBackKey) {
    const PageCase& p = kPages[3];
    open_page(p);
    page().OnBtnBack();
    step();
    EXPECT_EQ(rt().scene_name(), "Selection") << "build index 2";
    EXPECT_EQ(rt().scene_build_index(), 2);

    // The device back key sounds everywhere but leaves the page on Android only.
    open_page(p);
    std::ostringstream out;
    engine::Console console(out, 1.0f / 60.0f);
    ASSERT_EQ(console.run_line("back", 1), 0) << out.str();
    step();
    // One sound is from OnBtnBack and one from the back key, which has not left the page.
    EXPECT_EQ(plays_of("button"), 2);
    step();
    EXPECT_EQ(rt().scene_name(), "Selection");

    engine::Platform::set_android(true);
    ASSERT_EQ(console.run_line("back", 2), 0) << out.str();
    step();
    step();
    EXPECT_EQ(rt().scene_name(), "Main_Menu") << "build index 1";
}

}  // namespace
