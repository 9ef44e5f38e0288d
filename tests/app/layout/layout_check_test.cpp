// Every shipped screen, in every state a player reaches, laid out at the five window sizes the
// game supports, on the desktop and on android: nothing leaves the window, no text is wider or
// taller than its rect, no banner lies on anything, the arrow keys reach every control
// (keyboard_walk.hpp), and no two things overlap unless one is meant to lie on the other.
// Meant to lie on, exactly:
//   - elements of one object (a button's image, text and hit area);
//   - a child on its parent, inside the parent's rect (a lock on its tile, a label on a panel);
//   - anything inside a backdrop drawn before it: an object showing an image and no button
//     (a dialog's box), as long as it keeps off the backdrop's own text;
//   - anything drawn after a whole-window image (a dimmed screen behind a dialog, the scope
//     over the view): that image starts a new layer, and layers lie on each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/ad_platform.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"
#include "engine/ui/layout.hpp"
#include "game/ads/AdIDs.hpp"
#include "game/ads/AdPlacements.hpp"
#include "game/combat/DamageManager.hpp"
#include "game/controls/settings_screen.hpp"
#include "game/gameplay/Game_Mode.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/gameplay/RX19_Panels_Handler.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"
#include "game/objectives/KT_RocketColisionChecker.hpp"
#include "tests/app/layout/keyboard_walk.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

using engine::Vec2;
using engine::Vec4;

// The shapes run from 800x600 (4:3) to 2560x1080 (wider than 2:1), so a control anchored to a side
// is tried both crowded and far from its neighbours.
const std::vector<Vec2> kSizes{{1280, 720}, {1920, 1080}, {1366, 768}, {800, 600}, {2560, 1080}};
constexpr int kLevels = 15;
constexpr float kSlack = 0.5f;  // rounding of rects to whole pixels

// The rects hold x, y, width and height, with y counted down from the top. An edge may pass the
// outer one by kSlack: in an 800 wide window a right edge at 800.4 passes and one at 800.6 does
// not.
bool inside(Vec4 in, Vec4 out) {
    return in.x >= out.x - kSlack && in.y >= out.y - kSlack &&
           in.x + in.z <= out.x + out.z + kSlack && in.y + in.w <= out.y + out.w + kSlack;
}

// Rounds to whole pixels, so the text can look equal for rects that differ by a fraction. The
// cases in LayoutRules match this exact format.
std::string str(Vec4 r) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.0f, %.0f, %.0fx%.0f)", r.x, r.y, r.z, r.w);
    return b;
}

/// What one object shows: its panel (an image or a hit area, in its rect) and its text's box.
struct Shown {
    // Borrowed from the live scene. layout_faults turns what it finds into strings before it
    // returns, so no such pointer outlives the call.
    const engine::Object* object = nullptr;
    Vec4 rect{0.0f};
    bool image = false, button = false, full_window = false;
    // Set only for a text that is not empty, and kept apart from rect because a long text can
    // reach beyond it.
    std::optional<Vec4> text;
    int layer = 0;
    // Image and hit area share one rect and count once. An object with neither a visible image, a
    // hit area nor a text yields nothing here, and so causes no fault.
    std::vector<Vec4> shapes() const {
        std::vector<Vec4> s;
        if (image || button) s.push_back(rect);
        if (text) s.push_back(*text);
        return s;
    }
};

// The walk starts at the parent, so an object is not its own descendant.
bool is_descendant(const engine::Object* o, const engine::Object* of) {
    for (const engine::Object* p = o->parent(); p; p = p->parent())
        if (p == of) return true;
    return false;
}

/// May b, a shape of the later object y, lie on a, a shape of the earlier object x?
bool meant(const Shown& x, const Shown& y, Vec4 a, Vec4 b) {
    // The child's shape is held against the parent's rect, whichever shape of the parent it
    // touches, so a child may also cover its parent's text. One that sticks out falls through to
    // the backdrop rule, which asks for the same containment and refuses it too.
    if (is_descendant(y.object, x.object) && inside(b, x.rect)) return true;
    // The exact comparison of floats works because shapes() hands out a plain copy of rect. It
    // tells the panel from the text box, which is no backdrop.
    const bool a_is_panel = (x.image || x.button) && a == x.rect;
    // A backdrop needs an image and no hit area. With a text of its own it takes b only where b
    // keeps clear of that text.
    if (x.image && !x.button && a_is_panel && inside(b, x.rect))
        return !x.text || !engine::rects_overlap(b, *x.text);
    return false;
}

/// Every fault of a layout, one line each.
std::vector<std::string> layout_faults(const engine::UiLayout& l) {
    const Vec2 s = l.screen();
    const Vec4 window(0.0f, 0.0f, s.x, s.y);
    // Kept in the order in which the objects first appear among the items. The pair loop below
    // takes that order as earlier and later, so sorting this list would change what counts as a
    // fault.
    std::vector<Shown> shown;
    // Maps to a position and not to an address, since shown may move its elements as it grows.
    std::map<const engine::Object*, size_t> index;
    int layer = 0;
    for (const engine::LayoutItem& item : l.items()) {
        // For a new object the size before push_back is the position it is about to get. For a
        // known one emplace changes nothing and returns the position stored earlier.
        auto [it, fresh] = index.emplace(item.object, shown.size());
        if (fresh) {
            Shown o;
            o.object = item.object;
            o.rect = item.rect;
            shown.push_back(o);
        }
        // Taken only after the push_back above, which could leave an earlier reference dangling.
        Shown& o = shown[it->second];
        if (auto* img = dynamic_cast<const engine::Image*>(item.element)) {
            // An image that is fully transparent or has no area adds no shape and starts no layer,
            // so it cannot excuse an overlap.
            if (img->color.a <= 0.0f || item.rect.z <= 0.0f || item.rect.w <= 0.0f) continue;
            o.image = true;
            if (item.full_window) {
                o.full_window = true;
                ++layer;
            }
        } else if (auto* t = dynamic_cast<const engine::Text*>(item.element)) {
            if (t->text.empty()) continue;
            o.text = item.text_box;
        } else {
            // Whatever is neither an Image nor a Text is taken for a hit area.
            o.button = true;
        }
        // Read after the image branch has counted up, so a whole-window image belongs to the layer
        // it starts, together with what is drawn on it.
        if (fresh) o.layer = layer;
    }
    std::vector<std::string> faults;
    auto name = [](const Shown& o) { return o.object->path(); };
    for (const Shown& o : shown) {
        // Each shape is tested by itself, so an object whose panel and text both stick out gives
        // two lines.
        for (Vec4 r : o.shapes())
            if (!inside(r, window)) faults.push_back(name(o) + " leaves the window: " + str(r));
        if (o.text && !inside(*o.text, o.rect))
            faults.push_back(name(o) + "'s text " + str(*o.text) + " does not fit its rect " +
                             str(o.rect));
    }
    // With j above i each pair is met once, and y is the one that came later, as meant() expects.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Shown &x = shown[i], &y = shown[j];
            // Only objects of one layer are compared. The whole-window image is left out as well,
            // or everything in its own layer would have to be excused for lying on it.
            if (x.layer != y.layer || x.full_window || y.full_window) continue;
            // Two objects that each have a panel and a text give up to four comparisons, and each
            // bad one becomes its own line.
            for (Vec4 a : x.shapes())
                for (Vec4 b : y.shapes())
                    if (engine::rects_overlap(a, b) && !meant(x, y, a, b))
                        faults.push_back(name(y) + " " + str(b) + " lies on " + name(x) + " " +
                                         str(a));
        }
    // Banners are compared whatever the layer, so a dimmed screen does not excuse one that covers
    // a dialog or the controls beneath it.
    for (size_t i = 0; i < l.banners().size(); ++i) {
        const engine::LayoutBanner& b = l.banners()[i];
        if (!inside(b.rect, window)) faults.push_back("banner " + b.unit + " leaves the window");
        for (size_t k = 0; k < i; ++k)
            if (engine::rects_overlap(b.rect, l.banners()[k].rect))
                faults.push_back("banner " + b.unit + " lies on banner " + l.banners()[k].unit);
        // Whole-window images are skipped because each banner inside the window would overlap
        // them.
        for (const Shown& o : shown)
            if (!o.full_window)
                for (Vec4 r : o.shapes())
                    if (engine::rects_overlap(b.rect, r))
                        faults.push_back("banner " + b.unit + " " + str(b.rect) + " lies on " +
                                         name(o));
    }
    // Only the close control has to stay in the window; that the ad covers the screen is not
    // reported.
    if (const auto& ad = l.full_screen_ad(); ad && !inside(ad->close_rect, window))
        faults.push_back("the full-screen ad's close control leaves the window");
    return faults;
}

// --- the checker itself ----------------------------------------------------------------------

class LayoutRules : public testing_support::RuntimeFixture {
  protected:
    // The expected rects in the tests below are pixels of this one size.
    std::vector<std::string> faults() {
        return layout_faults(engine::UiLayout::compute({800, 600}));
    }
    // With a reference height of 0 the numbers given to box() come out unscaled: a 100 by 50 box
    // is reported as 100x50.
    engine::Object& canvas() {
        engine::Object& c = make_object("C");
        c.add_component<engine::Canvas>()->reference_height = 0;
        return c;
    }
    // r gives the offset of the lower left corner from the parent's, then the size, while the
    // layout counts y from the top. At 600 high, y 180 and height 50 are reported as 600 - 180 -
    // 50 = 370.
    engine::Object& box(engine::Object& parent, const std::string& name, Vec4 r, bool image = true,
                        bool button = false, const char* text = nullptr) {
        engine::Object& o = make_object(name, &parent);
        auto* rect = o.add_component<engine::Rect>();
        // Minimum and maximum anchors coincide, so the box keeps its size instead of stretching
        // with the parent.
        rect->anchor_min = rect->anchor_max = rect->pivot = {0, 0};
        rect->offset = {r.x, r.y};
        rect->size = {r.z, r.w};
        if (image) o.add_component<engine::Image>();
        if (text) {
            auto* t = o.add_component<engine::Text>();
            t->text = text;
            t->font_size = 20;
        }
        if (button) o.add_component<engine::Button>();
        return o;
    }
};

TEST_F(LayoutRules, WhatIsMeantToLieOnWhatPassesAndEverythingElseIsAFault) {
    // A dimmed screen with a panel, a button on it as its child and another inside it as a
    // sibling: all meant.
    auto screen = [&] {
        // Each call builds the scene anew, so a case sees nothing of the one before. Use the
        // pointers of the latest call only.
        rt().reset_for_tests();
        engine::Object& c = canvas();
        // Opens layer 1, and all that follows is drawn in it, so the panel, the child and the
        // sibling are still checked against each other.
        make_object("Backdrop", &c).add_component<engine::Image>();  // the whole window
        engine::Object& panel = box(c, "Panel", {100, 100, 400, 300});
        box(panel, "Child", {10, 10, 100, 50}, true, true, "OK");
        box(c, "Sibling", {300, 150, 100, 50}, true, true);
        return std::pair<engine::Object*, engine::Object*>(&c, &panel);
    };
    // This screen has to be free of faults by itself, since each case below counts on exactly one
    // fault, its own.
    screen();
    EXPECT_EQ(faults(), std::vector<std::string>{});

    struct Case {
        const char* what;
        std::function<void(engine::Object& canvas, engine::Object& panel)> add;
        // A part of the expected line, searched for and not compared whole.
        const char* fault;
    };
    const std::vector<Case> cases{
        {"two siblings partly on each other",
         [&](engine::Object& c, engine::Object&) {
             // Spans 350 to 450 across and 180 to 230 up. That is inside the panel, which is
             // allowed, but it shares 50 by 20 pixels with Sibling, which spans 300 to 400 and 150
             // to 200.
             box(c, "Other", {350, 180, 100, 50});
         },
         "C/Other (350, 370, 100x50) lies on C/Sibling"},
        {"a child sticking out of its parent",
         [&](engine::Object&, engine::Object& p) {
             // Starts at 100 + 380 = 480 and ends at 530, while the panel ends at 500. It stays
             // clear of Child and Sibling, so the panel is the only thing it offends.
             box(p, "Out", {380, 10, 50, 50});
         },
         "C/Panel/Out"},
        {"a button is no backdrop",
         [&](engine::Object& c, engine::Object&) {
             // Lies wholly inside Sibling, so it would pass if Sibling were a plain image. Only
             // the hit area makes it a fault.
             box(c, "OnButton", {310, 160, 20, 20});
         },
         "C/OnButton (310, 420, 20x20) lies on C/Sibling"},
        {"off the window",
         [&](engine::Object& c, engine::Object&) {
             // Runs from 780 to 830 in a window 800 wide, and far enough from the panel to give no
             // second fault.
             box(c, "Off", {780, 10, 50, 50});
         },
         "C/Off leaves the window"},
        {"a text wider than its rect",
         [&](engine::Object& c, engine::Object&) {
             // Has no image, so the text box is its only shape; it sits above the panel, whose top
             // edge is at 400.
             box(c, "Long", {600, 500, 30, 40}, false, false, "a label far too long");
         },
         "C/Long's text"},
    };
    for (const Case& k : cases) {
        auto [c, panel] = screen();
        k.add(*c, *panel);
        const auto f = faults();
        // Exactly one, so a rule that reports the same thing twice or also objects to a neighbour
        // fails here.
        ASSERT_EQ(f.size(), 1u) << k.what;
        EXPECT_NE(f.front().find(k.fault), std::string::npos) << k.what << ": " << f.front();
    }
}

TEST_F(LayoutRules, AWholeWindowImageStartsALayerThatLiesOnWhatCameBefore) {
    engine::Object& c = canvas();
    // Dialog below covers 200 to 600 across and 200 to 400 up, which takes in this whole box. Only
    // the layer that Dim starts between them makes that acceptable.
    box(c, "Hud", {350, 250, 100, 100});
    engine::Object& dim = make_object("Dim", &c);
    dim.add_component<engine::Image>();
    box(dim, "Dialog", {200, 200, 400, 200});
    EXPECT_EQ(faults(), std::vector<std::string>{});
    // Hides Dialog, its child, as well. Popup then has Dialog's rect in the same layer as Hud, and
    // since the later object has to lie inside the earlier one and not the reverse, this is one
    // fault.
    dim.set_active(false);
    box(c, "Popup", {200, 200, 400, 200});
    EXPECT_EQ(faults().size(), 1u);
}

// --- the shipped screens ---------------------------------------------------------------------

class ShippedLayout : public testing_support::RuntimeFixture,
                      public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        // The test's parameter: true stands for android. It is set before a scene is loaded, so
        // the whole screen is built for that platform.
        engine::Platform::set_android(GetParam());
        engine::Physics::reset();
        engine::Physics::install();
        rt().set_content_dir(RIDGELINE_SOURCE_DIR "/content");
    }
    // The platform flag and the ad platform are global to the process, so they are put back for
    // the tests that run after this one.
    void TearDown() override {
        RuntimeFixture::TearDown();
        engine::Physics::reset();
        engine::AdPlatform::reset_for_tests();
        engine::Platform::set_android(false);
    }
    /// A first run with the shipped ad configuration: the platform is up and the start-up
    /// scene's banners are loaded, as the start-up leaves them (the big banner hidden).
    void fresh_run() {
        rt().clear_scene();  // the last screen goes before the statics it uses
        // An empty store, so progress saved for one screen does not show on the next. A test that
        // needs "Unlocked" must set it after this call.
        engine::set_store(engine::make_memory_store());
        GlobalScripts::reset();
        Game_Mode::reset();
        RX19_Game_Controller::reset();
        RX19_Panels_Handler::reset();
        RX19_Mission_Handler::reset();
        KTOne_ObjectiveHandler::reset();
        KT_RocketColisionChecker::reset();
        TimeController::reset();
        DamageManager::reset();
        AdPlacements::reset();
        WexAdSdk::AdIDs::reset();
        engine::AdPlatform::reset_for_tests();
        using WexAdSdk::AdIDs;
        // Has to come after AdIDs::reset() above, and before the calls below that read the ids.
        AdIDs::_bannerAdUnitId = "local-banner-1";
        AdIDs::_bannerAdUnit2Id = "local-banner-2";
        AdIDs::_BigBannerAdUnitId = "local-big-banner-1";
        AdIDs::_interstitialOnGpEndId = "local-interstitial-gameplay-end-1";
        engine::AdPlatform::initialise(AdIDs::_bannerAdUnitId);
        // Two frames between starting the platform and asking it for banners.
        step(2);
        AdPlacements::initBigBanner(AdIDs::_BigBannerAdUnitId, AdPosition::TopLeft);
        AdPlacements::initBanner2(AdIDs::_bannerAdUnit2Id, AdPosition::TopRight);
        AdPlacements::loadAd(AdIDs::_interstitialOnGpEndId);
        // The big banner and the small one set up next both take the top left corner; shown
        // together there, they would be reported as lying on each other.
        AdPlacements::hideBigBanner();
        AdPlacements::initBanner(AdIDs::_bannerAdUnitId, AdPosition::TopLeft);
    }
    // The step gives the new scene one frame before it is looked at or operated. References from
    // obj() into the previous scene must not be used after this.
    void load(const std::string& scene) {
        rt().load_scene_now(scene);
        step();
    }
    // Throws with the path in the message, so a renamed object fails the test by name instead of
    // as a null pointer.
    engine::Object& obj(const std::string& path) {
        engine::Object* o = rt().find_path(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // Runs an operation by its name, in the way a button's on_click entries name theirs. A failed
    // assertion here ends only this helper, and the test goes on.
    void call(const std::string& path, const char* component, const char* op,
              engine::OpArg arg = {}) {
        engine::Component* c = obj(path).get_component(component);
        ASSERT_NE(c, nullptr) << path << ":" << component;
        engine::runtime().call_op(*c, op, arg);
    }
    /// Lays the screen out as it stands at every size and keeps what is wrong.
    void check(const std::string& state) {
        // Setting LAYOUT_DUMP to a state's exact name, such as "Paused" without any size, prints
        // the rects of that state at 1280x720. It has no effect on the faults.
        if (const char* d = std::getenv("LAYOUT_DUMP"); d && state == d) {
            const auto l = engine::UiLayout::compute({1280, 720});
            for (const auto& i : l.items())
                std::printf("%s %s %s\n", i.object->path().c_str(), i.element->type_name(),
                            str(i.rect).c_str());
            for (const auto& b : l.banners())
                std::printf("banner %s %s\n", b.unit.c_str(), str(b.rect).c_str());
        }
        // No frame passes between the sizes, so all five are laid out from the same state of the
        // scene.
        for (Vec2 size : kSizes) {
            const std::string at = state + " at " + std::to_string(int(size.x)) + "x" +
                                   std::to_string(int(size.y)) + ": ";
            for (const std::string& f : layout_faults(engine::UiLayout::compute(size)))
                faults.push_back(at + f);
            for (const std::string& f : layout_check::keyboard_walk_faults(size))
                faults.push_back(at + f);
        }
        // Counts screens and not sizes: five layouts add one.
        ++states;
    }
    /// The screen with an interstitial up, then closed.
    void check_with_interstitial(const std::string& state) {
        // Gives two states when an ad is up and one when it is not, so it does not insist that an
        // ad appears.
        if (engine::AdPlatform::interstitial_showing()) {
            check(state + " (interstitial)");
            engine::AdPlatform::close_interstitial();
        }
        check(state);
    }
    /// The settings screen at path on each of its pages, and with a key binding waiting.
    void check_settings_pages(const std::string& state, const std::string& path) {
        auto& screen = obj(path).require_component<SettingsScreen>();
        const std::vector<SettingsPage> pages = settings_pages();
        for (size_t p = 0; p < pages.size(); ++p) {
            screen.ShowPage(static_cast<int>(p));
            // A frame for the chosen page to take effect before it is measured.
            step();
            check(state + ", " + pages[p].name);
            if (pages[p].name != "Keys") continue;
            // The click leaves the page waiting for a key, which changes what it shows, so the
            // page is checked a second time.
            ASSERT_TRUE(obj(path + "/Box/Pages/Keys/Fire/OtherKey")
                            .require_component<engine::Button>()
                            .click());
            step();
            check(state + ", " + pages[p].name + " with a key waiting");
        }
        screen.ShowPage(0);
    }
    // check() only collects, so a test that does not end with this call passes whatever was found.
    // Collecting first lets one run list the faults of all its states.
    void report() {
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty())
            << faults.size() << " layout faults in " << states << " states:" << all;
    }

    // Game_Play, as a player goes through it.
    void load_level(int level) {
        fresh_run();
        // After fresh_run(), which resets GlobalScripts, and before the load, so the scene starts
        // on this level.
        GlobalScripts::CurrLevelIndex = level;
        load("Game_Play");
    }
    void wait_for_play() {
        // Reads the handler's instance without a null check, so Game_Play has to be loaded first.
        auto waiting = [&] {
            return KTOne_ObjectiveHandler::instance->Started && obj("UI/Play").active_self() &&
                   rt().time_scale() == 0.0f;
        };
        // Gives up after 1200 steps, so an intro that hangs becomes a failure and not an endless
        // loop.
        for (int i = 0; i < 60 * 20 && !waiting(); ++i) step();
        ASSERT_TRUE(waiting()) << "the intro never ended";
    }
    void play() {
        wait_for_play();
        ASSERT_TRUE(obj("UI/Play").require_component<engine::Button>().click());
        step();
    }
    // Goes through the same steps as a player, Play first and then the instructions, and leaves
    // ten frames for the HUD to settle.
    void in_play(int level) {
        load_level(level);
        play();
        call("UI", "RX19_Game_Controller", "Inst_Readed");
        step(10);
    }

    std::vector<std::string> faults;
    int states = 0;
};

TEST_P(ShippedLayout, MenusAndStartScreens) {
    fresh_run();
    load("Startup");
    check("Startup");
    // Switched on directly, so the loading panel is measured without waiting for whatever would
    // bring it up in the game.
    obj("Canvas/LoadingPanel/Loading_Panel_NativeAd").set_active(true);
    obj("Canvas/LoadingPanel/Loading_Panel_NativeAd/MiniAdIcon").set_active(true);
    AdPlacements::showBigBanner();
    check("Startup, loading with the mini ad and the big banner");
    // Added to the state before without a new run, so the offer is checked together with the mini
    // ad and the big banner.
    obj("Canvas/LoadingPanel/DownloadNewGameDialog").set_active(true);
    check("Startup, the new game's offer");

    fresh_run();
    load("Consent");
    check("Consent");
    call("Consent", "permissionDialogue", "consent", false);
    check("Consent, declined");

    fresh_run();
    load("init");
    check("Title");
    call("Intro", "GCMainMenu", "Exit");
    check("Title, leaving");
    // The leaving state is still open, so the privacy state starts from a new run.
    fresh_run();
    load("init");
    call("Canvas/PrivacyButton", "privacypolicy", "OnPrivacyButtonClicked");
    check("Title, privacy");

    struct MenuState {
        const char* name;
        // Runs once the menu is loaded and brings it to the state to check; the first entry leaves
        // it as it opens.
        std::function<void()> go;
    };
    const std::vector<MenuState> menu{
        {"Main menu", [] {}},
        {"Main menu, settings", [&] { call("Menu", "RX19_Main_Menu", "OnSetting"); }},
        {"Main menu, leaving", [&] { call("Menu", "RX19_Main_Menu", "OnExit"); }},
        {"Main menu, privacy", [&] { obj("Canvas/Privacy").set_active(true); }},
        {"Main menu, loading", [&] { obj("Canvas/Loading").set_active(true); }},
        {"Level selection", [&] { call("Menu", "RX19_Main_Menu", "OnPlayButtonClicked"); }},
    };
    for (const MenuState& s : menu) {
        fresh_run();
        load("Main_Menu");
        s.go();
        step();
        check(s.name);
    }
    // The settings screen over the settings panel, on each of its pages.
    fresh_run();
    load("Main_Menu");
    call("Menu", "RX19_Main_Menu", "OnSetting");
    obj("Canvas/Options").set_active(true);
    step();
    check_settings_pages("Main menu, settings screen", "Canvas/Options");
    for (int m = 0; m < 3; ++m) {
        fresh_run();
        // 14 is the index of the last level, so none of the three missions is shown with levels
        // still to be opened. It is set before the load, so the menu starts with it.
        engine::store().set_int("Unlocked", 14);
        load("Main_Menu");
        call("Menu", "RX19_Main_Menu", "OnPlayButtonClicked");
        call("Canvas/Selection", "RX19_Mission_Selection", "SelectMission", m);
        step();
        check("Level selection, mission " + std::to_string(m + 1));
    }
    // Level 1 won and a locked tile pressed: the won mark, the locks and the notice.
    fresh_run();
    engine::store().set_int("Unlocked", 1);
    load("Main_Menu");
    call("Menu", "RX19_Main_Menu", "OnPlayButtonClicked");
    call("Canvas/Selection", "RX19_Mission_Selection", "SelectMission", 0);
    call("Canvas/Selection", "LevelTiles", "Locked", 3);
    step();
    check("Level selection, a locked level pressed");
    report();
}

TEST_P(ShippedLayout, LevelPages) {
    // Each name is a scene of its own, loaded after a fresh run, so no page depends on the one
    // before.
    for (const char* page :
         {"Truck1", "Truck2", "Truck3", "Truck4", "Heli1", "Heli2", "Heli3", "Heli4", "jet1",
          "jet2", "jet3", "jet4", "Enemies1", "Enemies2", "Enemies3", "Enemies4"}) {
        fresh_run();
        load(page);
        check(page);
    }
    report();
}

TEST_P(ShippedLayout, EveryLevelFromItsIntroToItsHud) {
    for (int level = 0; level < kLevels; ++level) {
        const std::string name = "Level " + std::to_string(level);
        load_level(level);
        // Stops part of the way into the intro; the wait that follows would run past it.
        step(30);
        check(name + ", intro");
        wait_for_play();
        check(name + ", Play");
        // Its own wait ends at once here, since the Play control is already showing.
        play();
        check(name + ", instructions");
        call("UI", "RX19_Game_Controller", "Inst_Readed");
        step(10);
        check(name + ", in play");
        // The step line (and its plate) with each objective's own words, the longest a kill
        // count makes them, written by the guide as the current objective's step.
        std::vector<Objective>& all =
            KTOne_ObjectiveHandler::instance->AllObjectives.at(static_cast<size_t>(level)).All;
        const std::string first_step = all.at(0).Step;
        // Gathered in full before the first is written, because writing replaces the step of
        // objective 0, which is one of the sources.
        std::vector<std::string> lines;
        // An objective with a step gives up to two lines, the step with its count and the Done
        // words. One without a step gives none, and empty Done words are dropped.
        for (const Objective& o : all)
            for (const std::string& words : {o.Step + "  17/17", o.Done})
                if (!o.Step.empty() && !words.empty()) lines.push_back(words);
        for (const std::string& words : lines) {
            all.at(0).Step = words;
            step();
            check(name + ", in play, the step line \"" + words + "\"");
        }
        // Put back so that the message and scope states below show the level's own step.
        all.at(0).Step = first_step;
        // The second message begins with a line break, so a text of two lines is tried as well.
        for (const char* message :
             {"Congratulations All prisoners are free Now", " \nCongurlate You Saved Station"}) {
            call("Mission", "KTOne_ObjectiveHandler", "settextontext", std::string(message));
            step(20);
            check(name + ", in play with a message");
        }
        // Last for each level, because nothing here leaves the scope again; the next load_level()
        // starts over.
        call("Scope", "RX19_Gun_ZoomIn", "Zoom_Active");
        step(5);
        check(name + ", through the scope");
    }
    report();
}

TEST_P(ShippedLayout, Dialogs) {
    in_play(0);
    call("UI", "RX19_Game_Controller", "OnTapPause");
    step();
    check("Paused");
    obj("UI/Dialogs/Options").set_active(true);
    step();
    check_settings_pages("Paused, settings screen", "UI/Dialogs/Options");

    // Each dialog gets a level of its own, so the one before it is not still open underneath.
    in_play(0);
    call("UI", "RX19_Game_Controller", "OnFail");
    step();
    check_with_interstitial("Failed");

    in_play(0);
    call("UI", "RX19_Game_Controller", "OnSuccess");
    step();
    check_with_interstitial("Success");

    // Level 4 is one of the levels that ask for a rating when won.
    in_play(4);
    call("UI", "RX19_Game_Controller", "OnSuccessRate");
    step();
    check_with_interstitial("Rate");

    in_play(0);
    // Cuts the limit to a hundredth of a second, so the time runs out within the three steps below
    // and the dialog opens through the controller's own countdown.
    obj("UI").require_component<TimeController>().timeToCompleteLevel = 0.01f;
    step(3);
    // Without this the plain HUD could be checked under the name "Time up" and pass.
    ASSERT_TRUE(obj("UI/Dialogs/TimeUp").active_in_hierarchy());
    check_with_interstitial("Time up");
    report();
}

// Runs each ShippedLayout test twice, the parameter reaching SetUp() through GetParam(); the names
// end in desktop or android.
INSTANTIATE_TEST_SUITE_P(Platforms, ShippedLayout, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "android" : "desktop"; });

}  // namespace
