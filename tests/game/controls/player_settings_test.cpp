// The player's settings in the store: they survive a restart, read back safely whatever the
// store holds, keep to keys of their own, never bind one key twice, and ask the window for
// their display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/platform/display.hpp"
#include "engine/store/store.hpp"
#include "game/controls/player_settings.hpp"
#include "tests/support/game_fixture.hpp"

namespace {

using engine::Key;

/// A store that remembers every key written to it.
class RecordingStore final : public engine::Store {
  public:
    // Reads go straight to the inner store and leave no trace, so written holds nothing but keys
    // that were set.
    int get_int(std::string_view k, int def) override { return inner->get_int(k, def); }
    void set_int(std::string_view k, int v) override {
        // Noted whether or not the value differs from the stored one, so a needless write shows up
        // as well.
        written.insert(std::string(k));
        inner->set_int(k, v);
    }
    std::string get_string(std::string_view k, std::string_view def) override {
        return inner->get_string(k, def);
    }
    void set_string(std::string_view k, std::string_view v) override {
        written.insert(std::string(k));
        inner->set_string(k, v);
    }
    bool has_key(std::string_view k) override { return inner->has_key(k); }
    std::vector<std::pair<std::string, std::variant<int, std::string>>> entries() override {
        return inner->entries();
    }
    // The inner store lives in memory, so there is nothing to flush.
    void save() override {}

    std::unique_ptr<engine::Store> inner = engine::make_memory_store();
    // A set, so a key written twice counts once; a test clears it to watch the writes of a single
    // call.
    std::set<std::string> written;
};

// Applying settings also changes what is asked of the display, which outlives a test, so TearDown
// resets it along with the game's state.
class Settings : public testing_support::GameFixture {
  protected:
    void TearDown() override {
        engine::Display::reset();
        GameFixture::TearDown();
    }
    /// Every setting away from its default.
    static PlayerSettings changed() {
        // Equality with this value proves a full round trip: a field that was not stored would
        // come back as its default and differ.
        PlayerSettings s;
        s.look_sensitivity = 150;
        s.scoped_sensitivity = 20;
        s.invert_look = true;
        s.field_of_view = 75;
        s.hold_to_zoom = true;
        s.stick_dead_zone = 30;
        s.vibration = false;
        // The first index is the action, the second its slot: 0 for the main key, 1 for the other
        // one. These three lines cover a key, a mouse button and a cleared slot.
        s.bindings[static_cast<size_t>(Action::Fire)][1] = Binding::of_key(Key::F);
        s.bindings[static_cast<size_t>(Action::Zoom)][0] = Binding::of_mouse(2);
        s.bindings[static_cast<size_t>(Action::Pause)][1] = Binding{};
        s.fullscreen = true;
        s.window_width = 1920;
        s.window_height = 1080;
        s.vsync = false;
        return s;
    }
};

TEST_F(Settings, SurviveARestartInTheStoreFile) {
    // The process id keeps test processes running at the same time out of each other's store file.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("ridgeline-settings-" + std::to_string(::getpid()));
    // Leftovers of an earlier run with the same id would spoil the first-run check.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "store.sqlite").string();

    engine::set_store(engine::open_store_file(file));
    load_player_settings(engine::store());
    EXPECT_EQ(player_settings(), PlayerSettings{}) << "a first run has the defaults";
    // Applying is enough to store the settings; the test makes no separate call to save.
    apply_player_settings(changed());
    EXPECT_EQ(player_settings(), changed());

    // A new run: a fresh process state, the same file.
    engine::set_store(engine::make_memory_store());
    // Forgets the settings held in memory. Without this the comparison below could pass without
    // the file being read.
    reset_player_settings_state();
    engine::set_store(engine::open_store_file(file));
    load_player_settings(engine::store());
    EXPECT_EQ(player_settings(), changed());
    // In order: full screen, width, height and vsync, as changed() sets them. Loading alone must
    // have passed them on, since nothing is applied after the restart.
    const engine::DisplayRequest want{true, 1920, 1080, false};
    EXPECT_EQ(engine::Display::wanted(), want) << "the window is asked for the stored display";

    reset_player_settings();
    // Again drops the copy in memory, so the defaults below are what the reset wrote to the file.
    reset_player_settings_state();
    load_player_settings(engine::store());
    EXPECT_EQ(player_settings(), PlayerSettings{}) << "reset to defaults is kept too";
    // Takes the file store out of use before its directory is deleted.
    engine::set_store(engine::make_memory_store());
    std::filesystem::remove_all(dir);
}

TEST_F(Settings, WhatTheStoreHoldsIsReadSafely) {
    // put writes a raw entry as a damaged or hand-edited store might hold it, and holds checks
    // what loading made of it.
    struct Case {
        const char* what;
        std::function<void(engine::Store&)> put;
        std::function<bool(const PlayerSettings&)> holds;
    };
    // Numbers are brought into range and onto a step: 100000 becomes 300, 47 drops to 40, 10 rises
    // to 50, -5 to 5 and a width of 3 to 640. Names that mean nothing fall back to a default.
    const Case cases[] = {
        {"a sensitivity above the range is clamped",
         [](engine::Store& s) { s.set_int("ridgeline.controls.look_sensitivity", 100000); },
         [](const PlayerSettings& p) { return p.look_sensitivity == 300; }},
        {"one between steps falls to a step",
         [](engine::Store& s) { s.set_int("ridgeline.controls.scoped_sensitivity", 47); },
         [](const PlayerSettings& p) { return p.scoped_sensitivity == 40; }},
        {"a field of view below what the scope allows is clamped",
         [](engine::Store& s) { s.set_int("ridgeline.controls.field_of_view", 10); },
         [](const PlayerSettings& p) { return p.field_of_view == 50; }},
        {"a negative dead zone is clamped",
         [](engine::Store& s) { s.set_int("ridgeline.controls.stick_dead_zone", -5); },
         [](const PlayerSettings& p) { return p.stick_dead_zone == 5; }},
        {"a binding of no known name keeps its default",
         [](engine::Store& s) { s.set_string("ridgeline.keys.fire", "Hyper Key"); },
         [](const PlayerSettings& p) {
             return p.binding(Action::Fire, 0) == Binding::of_mouse(0);
         }},
        {"an empty binding is none",
         [](engine::Store& s) { s.set_string("ridgeline.keys.zoom.alt", ""); },
         [](const PlayerSettings& p) {
             // Slot 1 is kept under the key ending in .alt. An empty entry counts as a choice and
             // leaves the slot unbound, unlike the unknown name above, which brings the default
             // back.
             return p.binding(Action::Zoom, 1).kind == Binding::Kind::None;
         }},
        {"a window too small to play in is made bigger",
         [](engine::Store& s) { s.set_int("ridgeline.display.width", 3); },
         [](const PlayerSettings& p) { return p.window_width == 640; }},
        {"an unknown window mode is a window",
         [](engine::Store& s) { s.set_string("ridgeline.display.mode", "sideways"); },
         [](const PlayerSettings& p) { return !p.fullscreen; }},
    };
    for (const Case& c : cases) {
        // A fresh store for each case, so one bad entry cannot hide behind or add to the one
        // before.
        engine::set_store(engine::make_memory_store());
        c.put(engine::store());
        load_player_settings(engine::store());
        EXPECT_TRUE(c.holds(player_settings())) << c.what;
    }
}

TEST_F(Settings, KeepToKeysOfTheirOwnAndWriteOnlyWhatChanged) {
    auto rec = std::make_unique<RecordingStore>();
    // Kept because the engine owns the store after the move below; the pointer is good until
    // another store is set.
    RecordingStore* store = rec.get();
    engine::set_store(std::move(rec));
    reset_player_settings();  // writes every entry
    // Without a minimum, the prefix check below would pass on an empty set.
    ASSERT_GT(store->written.size(), 20u);
    for (const std::string& k : store->written)
        EXPECT_EQ(k.rfind("ridgeline.", 0), 0u) << k << " could meet a key of the game's";
    // Drops the keys of the full reset, so what follows shows the writes of one apply.
    store->written.clear();
    PlayerSettings s = player_settings();
    s.field_of_view = 70;
    apply_player_settings(s);
    // An exact match: one changed field writes its own key and leaves the other entries alone.
    EXPECT_EQ(store->written, std::set<std::string>{"ridgeline.controls.field_of_view"});
}

// Binding a key that is in use swaps rather than steals: the slot that held it receives the key it
// displaces. Forward has W and Back has S, so giving S to Forward leaves W with Back, and neither
// action ends up without a key.
TEST_F(Settings, AKeyBoundAgainLeavesItsOldActionWithTheOtherKey) {
    // S moves back; bound to forward, back takes forward's old W.
    bind_action(Action::Forward, 0, Binding::of_key(Key::S));
    EXPECT_EQ(player_settings().binding(Action::Forward, 0), Binding::of_key(Key::S));
    EXPECT_EQ(player_settings().binding(Action::Back, 0), Binding::of_key(Key::W));
    // The same within one action's two slots.
    bind_action(Action::Zoom, 1, Binding::of_mouse(1));
    // Zoom starts with mouse button 1 in slot 0 and Z in slot 1. Asking for the button in slot 1
    // sends Z to slot 0.
    EXPECT_EQ(player_settings().binding(Action::Zoom, 1), Binding::of_mouse(1));
    EXPECT_EQ(player_settings().binding(Action::Zoom, 0), Binding::of_key(Key::Z));
    // Clearing a slot takes nothing from anyone.
    bind_action(Action::Fire, 0, Binding{});
    // Fire's slot 1 is already empty. If an empty binding were swapped like a key, that slot would
    // count as its old holder and receive the button just cleared.
    EXPECT_EQ(player_settings().binding(Action::Fire, 0).kind, Binding::Kind::None);
    EXPECT_EQ(player_settings().binding(Action::Fire, 1).kind, Binding::Kind::None);
    // The fallback "?" would come back if the key were missing, so this tells a stored empty
    // binding from one that was not written.
    EXPECT_EQ(engine::store().get_string("ridgeline.keys.fire", "?"), "");
    // The other side of the swap has to be stored too, or Back would return to S after a restart
    // and share it with Forward.
    EXPECT_EQ(engine::store().get_string("ridgeline.keys.back", "?"), "W");
}

// The store keeps bindings by name, so name() and from_name() must be inverses, for the empty
// binding as well.
TEST_F(Settings, BindingNamesReadBack) {
    for (const Binding& b :
         {Binding{}, Binding::of_key(Key::Num7), Binding::of_key(Key::RightShift),
          Binding::of_mouse(0), Binding::of_mouse(2)})
        EXPECT_EQ(Binding::from_name(b.name()), b) << b.name();
    // An unknown name gives no value at all, which differs from a binding of kind None; loading
    // needs that difference to choose between the default and an unbound slot.
    EXPECT_FALSE(Binding::from_name("Mouse 9").has_value());
}

TEST_F(Settings, WindowSizesOfferedFitTheDesktopAndKeepTheCurrentOne) {
    // Set before the sizes are asked for, since the desktop limits which ones are offered.
    engine::Display::set_desktop_size(1366, 768);
    PlayerSettings s;
    s.window_width = 1000;
    s.window_height = 700;
    apply_player_settings(s);
    const auto sizes = offered_window_sizes();
    // Both sides must fit: a size narrow enough but taller than 768 is out too.
    for (auto [w, h] : sizes) EXPECT_TRUE(w <= 1366 && h <= 768) << w << "x" << h;
    // The size in use stays among the choices, and the desktop's own size is offered as the
    // largest.
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::pair{1000, 700}), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), std::pair{1366, 768}), sizes.end());
}

}  // namespace
