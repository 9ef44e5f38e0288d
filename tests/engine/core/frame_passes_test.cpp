// The frame passes visit only the components whose class has the callback, in creation order,
// and stay sound when membership changes in the middle of a frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Steps the runtime through frames with small components that append "label.callback" to one
// shared list, then compares that list with the order expected. The list is a static that outlives
// each test, so the fixture empties it in SetUp, and tests clear it again to look at a single
// frame. Actor and Probe also run a function the test hands them, which is how objects are added,
// disabled or freed while a pass is under way.
std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
}

// Has an on_update; the class below inherits it without writing its own.
class Mover : public engine::Component {
    ENGINE_COMPONENT(Mover)
  public:
    std::string label = "m";
    static void describe(engine::TypeBuilder<Mover>&) {}

  protected:
    // FastMover inherits this override, so the label is the only thing that tells their entries
    // apart.
    void on_update() override { calls().push_back(label + ".update"); }
};
ENGINE_REGISTER_COMPONENT(Mover)

class FastMover : public Mover {
    ENGINE_COMPONENT(FastMover)
  public:
    static void describe(engine::TypeBuilder<FastMover>& t) { t.base("Mover"); }
};
ENGINE_REGISTER_COMPONENT(FastMover)

// No on_update: only late and GUI work, which must still come after its on_start.
class Overlay : public engine::Component {
    ENGINE_COMPONENT(Overlay)
  public:
    std::string label = "o";
    static void describe(engine::TypeBuilder<Overlay>&) {}

  protected:
    void on_start() override { calls().push_back(label + ".start"); }
    void on_late_update() override { calls().push_back(label + ".late"); }
    void on_gui() override { calls().push_back(label + ".gui"); }
};
ENGINE_REGISTER_COMPONENT(Overlay)

// Does what it is told to in its on_update or on_fixed_update.
class Actor : public engine::Component {
    ENGINE_COMPONENT(Actor)
  public:
    std::function<void()> on_tick;
    std::function<void()> on_fixed;
    static void describe(engine::TypeBuilder<Actor>&) {}

  protected:
    void on_update() override {
        // An unset std::function throws when called, so an Actor with nothing to do must skip it.
        // What a test puts here often captures its locals by reference and must not run once they
        // are gone.
        if (on_tick) on_tick();
    }
    void on_fixed_update() override {
        if (on_fixed) on_fixed();
    }
};
ENGINE_REGISTER_COMPONENT(Actor)

// Writes its start, updates and fixed steps into the calls, and runs what it is told to in them.
class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)
  public:
    std::string label = "p";
    std::function<void()> on_tick;
    std::function<void()> on_fixed;
    static void describe(engine::TypeBuilder<Probe>&) {}

  protected:
    void on_start() override { calls().push_back(label + ".start"); }
    void on_update() override {
        // The entry is written before the function runs, so the call is on record whatever the
        // function then changes.
        calls().push_back(label + ".update");
        if (on_tick) on_tick();
    }
    void on_fixed_update() override {
        calls().push_back(label + ".fixed");
        if (on_fixed) on_fixed();
    }
};
ENGINE_REGISTER_COMPONENT(Probe)

class PathHolder : public engine::Component {
    ENGINE_COMPONENT(PathHolder)
  public:
    // Filled from paths in scene text by the root path test, and compared there with the objects
    // they should reach.
    engine::ObjectRef first, deep, later;
    static void describe(engine::TypeBuilder<PathHolder>& t) {
        t.field("first", &PathHolder::first);
        t.field("deep", &PathHolder::deep);
        t.field("later", &PathHolder::later);
    }
};
ENGINE_REGISTER_COMPONENT(PathHolder)

class FramePasses : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        calls().clear();
    }
};

TEST_F(FramePasses, CallbacksFollowWhatTheClassOverrides) {
    // The mask is asked of bare instances that belong to no object, so it depends on the class
    // alone. It has no bit for on_start: Overlay overrides that too, yet reports only late update
    // and GUI.
    EXPECT_EQ(Mover().frame_callbacks(), engine::kOnUpdate);
    EXPECT_EQ(FastMover().frame_callbacks(), engine::kOnUpdate);  // inherited override
    EXPECT_EQ(Overlay().frame_callbacks(), engine::kOnLateUpdate | engine::kOnGui);
    EXPECT_EQ(Actor().frame_callbacks(), engine::kOnUpdate | engine::kOnFixedUpdate);

    make_object("A").add_component<FastMover>()->label = "fast";
    make_object("B").add_component<Overlay>();
    step();
    // Overlay has no on_update, but its start still comes ahead of the update of the object made
    // before it. In one stepped frame on_gui runs twice, after the late update.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"o.start", "fast.update", "o.late", "o.gui", "o.gui"}));
}

TEST_F(FramePasses, EnableDisableAndActivationChangeWhoIsCalled) {
    auto* a = make_object("A").add_component<Mover>();
    a->label = "a";
    auto& bo = make_object("B");
    bo.add_component<Mover>()->label = "b";
    step();
    a->set_enabled(false);
    step();
    bo.set_active(false);
    a->set_enabled(true);
    step();
    bo.set_active(true);
    step();
    // By frame: a and b; b alone while a is disabled; a alone while b's object is inactive; then
    // both. In the last frame a is still ahead of b.
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.update", "b.update", "b.update", "a.update",
                                                 "a.update", "b.update"}));
}

TEST_F(FramePasses, ComponentsAddedDuringAPassJoinTheNextOneAfterTheirStart) {
    auto* host = make_object("Host").add_component<Actor>();
    int frame = 0;
    host->on_tick = [&] {
        // Only the second frame adds objects, so the third can show when they join without more
        // being made.
        if (++frame != 2) return;
        // Added in the update pass: not updated now; started before its first late update.
        make_object("New").add_component<Mover>()->label = "new";
        make_object("Ov").add_component<Overlay>()->label = "ov";
    };
    step(3);
    // The second frame logs nothing, since what its update pass made waits. All five entries
    // belong to the third frame: ov starts before any update, then new updates, then ov has its
    // late update and two GUI calls.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"ov.start", "new.update", "ov.late", "ov.gui", "ov.gui"}));
}

TEST_F(FramePasses, ComponentMadeDuringAFixedStepIsStartedInTheUpdatePass) {
    auto* host = make_object("Host").add_component<Actor>();
    bool made = false;
    host->on_fixed = [&] {
        // Keeps the object to one, however many fixed steps are run.
        if (made) return;
        made = true;
        make_object("Ov").add_component<Overlay>()->label = "ov";
    };
    step(1, 0.025f);  // one fixed step
    // Fixed steps come before the update pass, so ov is started in the very frame that made it. An
    // object made in the update pass has to wait for the next frame.
    EXPECT_EQ(calls(), (std::vector<std::string>{"ov.start", "ov.late", "ov.gui", "ov.gui"}));
}

TEST_F(FramePasses, NoFixedStepReachesAComponentBeforeItsStart) {
    auto* host = make_object("Host").add_component<Actor>();
    auto* late = make_object("Late").add_component<Probe>();
    late->label = "late";
    // Disabled before the first frame, so that frame does not start it and its start is still owed
    // when the fixed step enables it.
    late->set_enabled(false);
    step();
    host->on_fixed = [&] { late->set_enabled(true); };  // live from the first fixed step on
    calls().clear();
    step(1, 0.065f);  // three fixed steps in one frame
    // Enabled in the first of three fixed steps, late gets none of them, because its start comes
    // only with the update pass. There is no late.fixed entry until the next frame, when it has
    // been started.
    EXPECT_EQ(calls(), (std::vector<std::string>{"late.start", "late.update"}));
    calls().clear();
    step(1, 0.02f);
    EXPECT_EQ(calls(), (std::vector<std::string>{"late.fixed", "late.update"}));
}

// What one component does to a later one during the update pass: the later one is called or
// not for the rest of that pass, and comes back (or not) in its place the next frame.
TEST_F(FramePasses, ChangesDuringAPassTakeEffectForTheRestOfItAndKeepTheOrder) {
    struct Case {
        const char* what;
        std::function<void(Probe& target)> change;
        // The labels expected to update in the frame where the change is made, and in the one
        // after it.
        std::vector<std::string> this_frame, next_frame;
    };
    const std::vector<Case> cases = {
        {"disable", [](Probe& t) { t.set_enabled(false); }, {"a", "c"}, {"a", "c"}},
        {"deactivate", [](Probe& t) { t.object().set_active(false); }, {"a", "c"}, {"a", "c"}},
        {"disable and enable again",
         [](Probe& t) {
             // Ending up enabled does not put b back into the running pass: a and c update in this
             // frame, and b returns between them in the next.
             t.set_enabled(false);
             t.set_enabled(true);
         },
         {"a", "c"},
         {"a", "b", "c"}},
        {"enable a disabled one",
         [](Probe& t) { t.set_enabled(true); },
         {"a", "c"},
         {"a", "b", "c"}},
    };
    // Who was updated, by label.
    const auto updated = [] {
        std::vector<std::string> who;
        // Starts and fixed steps are passed over, and "b.update" is cut at the dot to give "b".
        for (const std::string& call : calls())
            if (call.ends_with(".update")) who.push_back(call.substr(0, call.find('.')));
        return who;
    };
    for (const Case& c : cases) {
        // Destroys the components of the previous case, whose on_tick refers to locals of an
        // iteration that has ended. It must come before the next step, and the pointers are taken
        // anew below.
        rt().reset_for_tests();
        calls().clear();
        auto* a = make_object("A").add_component<Probe>();
        auto* b = make_object("B").add_component<Probe>();
        auto* last = make_object("C").add_component<Probe>();
        a->label = "a";
        b->label = "b";
        last->label = "c";
        step();  // all started
        // Disabled only after the first step has started it, so enabling it later tests joining a
        // pass and not a first start.
        if (std::string(c.what) == "enable a disabled one") b->set_enabled(false);
        bool once = false;
        a->on_tick = [&] {
            // exchange returns the old value, so the change is made on the first call only.
            // Repeated in the second frame, disabling and enabling b would drop it from that pass
            // too, and the expected a, b, c would come out as a, c.
            if (!std::exchange(once, true)) c.change(*b);
        };
        calls().clear();
        step();
        EXPECT_EQ(updated(), c.this_frame) << c.what;
        calls().clear();
        step();
        EXPECT_EQ(updated(), c.next_frame) << c.what;
    }
}

TEST_F(FramePasses, ComponentsThatLeaveAndComeBackKeepTheirCreationOrder) {
    std::vector<Mover*> movers;
    for (int i = 0; i < 20; ++i) {
        movers.push_back(make_object("M" + std::to_string(i)).add_component<Mover>());
        movers.back()->label = std::to_string(i);
    }
    step();
    // Leave from the middle and the ends, come back in another order, over several frames.
    for (int i : {10, 0, 19, 3, 4, 5, 6, 7, 8}) movers[static_cast<size_t>(i)]->set_enabled(false);
    step();
    // The nine that left return in two groups, neither in creation order. If returning components
    // were simply put at the end, 19 would run before 5 and 0.
    for (int i : {19, 5, 0}) movers[static_cast<size_t>(i)]->set_enabled(true);
    movers[12]->object().set_active(false);
    step();
    for (int i : {8, 10, 3, 7, 6, 4}) movers[static_cast<size_t>(i)]->set_enabled(true);
    movers[12]->object().set_active(true);
    // Only the last frame is compared, when all twenty are live again.
    calls().clear();
    step();
    std::vector<std::string> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(std::to_string(i) + ".update");
    EXPECT_EQ(calls(), expected);
}

TEST_F(FramePasses, FreeingComponentsInThePassSkipsThemSafely) {
    auto& keeper = make_object("First");
    // The object whose callback clears the scene must outlive that call, or its Actor and the
    // function being run would be destroyed under it.
    keeper.set_survives_load(true);
    auto* first = keeper.add_component<Actor>();
    for (int i = 0; i < 3; ++i) make_object("M" + std::to_string(i)).add_component<Mover>();
    step();
    calls().clear();
    first->on_tick = [&] { rt().clear_scene(); };  // frees the movers after it in the pass
    step();
    // The movers were created after the Actor and still had their turn to come in this pass when
    // they were freed. None may be called, and only First is left.
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(rt().all_objects().size(), 1u);
    // Left in place, the callback would clear the scene again in the next frame and free After
    // before its update, since First comes earlier in the pass.
    first->on_tick = nullptr;
    make_object("After").add_component<Mover>()->label = "after";
    step();
    EXPECT_EQ(calls(), (std::vector<std::string>{"after.update"}));
}

TEST_F(FramePasses, FailingUpdateIsLoggedOnceAndTheNextComponentStillRuns) {
    allow_error_lines("Bad:Actor.on_update: missing Target reference");
    auto* bad = make_object("Bad").add_component<Actor>();
    bad->on_tick = [] { throw engine::MissingReference("missing Target reference"); };
    make_object("Good").add_component<Mover>()->label = "good";
    step(3);
    // Bad throws in all three frames and comes before Good in each, yet Good updates three times.
    // Actor writes no entries of its own, so the three are Good's.
    EXPECT_EQ(calls().size(), 3u);
    int logged = 0;
    for (auto& l : log.lines())
        logged += l.find("Bad:Actor.on_update: missing Target reference") != std::string::npos;
    // Three failures with the same text leave one line in the log.
    EXPECT_EQ(logged, 1);
}

TEST_F(FramePasses, ResetForTestsAlsoDestroysObjectsThatSurviveLoads) {
    auto& keep = make_object("Keeper");
    keep.set_survives_load(true);
    // The ref reads as false once its object is destroyed, so the check after the reset never
    // touches the dangling reference keep.
    const engine::ObjectRef ref(&keep);
    rt().clear_scene();
    ASSERT_TRUE(ref);  // a scene change keeps it
    rt().reset_for_tests();
    EXPECT_FALSE(ref);
    EXPECT_TRUE(rt().all_objects().empty());
}

TEST_F(FramePasses, RootPathsResolveToTheFirstRootOfThatNameThatHasThePath) {
    load_scene_text(R"(
objects:
  - name: Marker
    components:
      - PathHolder: {first: Twin, deep: Twin/Kid, later: Solo}
  - name: Twin
    tag: one
  - name: Twin
    tag: two
    children:
      - name: Kid
  - name: Solo
)");
    auto* h = rt().find_path("Marker")->get_component<PathHolder>();
    // The plain path Twin takes the first root of that name. Twin/Kid passes over it, as it has no
    // such child, and lands on the second, so the parent's tag is "two". Solo stands below Marker
    // in the file, which shows that a path may name an object that comes later.
    EXPECT_EQ(h->first->tag(), "one");
    EXPECT_EQ(h->deep->parent()->tag(), "two");
    EXPECT_EQ(h->later->name(), "Solo");
}

}  // namespace
