// The frame passes visit only the components whose class has the callback, in creation order,
// and stay sound when membership changes in the middle of a frame.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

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
        if (on_tick) on_tick();
    }
    void on_fixed_update() override {
        if (on_fixed) on_fixed();
    }
};
ENGINE_REGISTER_COMPONENT(Actor)

class PathHolder : public engine::Component {
    ENGINE_COMPONENT(PathHolder)
  public:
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
    EXPECT_EQ(Mover().frame_callbacks(), engine::kOnUpdate);
    EXPECT_EQ(FastMover().frame_callbacks(), engine::kOnUpdate);  // inherited override
    EXPECT_EQ(Overlay().frame_callbacks(), engine::kOnLateUpdate | engine::kOnGui);
    EXPECT_EQ(Actor().frame_callbacks(), engine::kOnUpdate | engine::kOnFixedUpdate);

    make_object("A").add_component<FastMover>()->label = "fast";
    make_object("B").add_component<Overlay>();
    step();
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
    EXPECT_EQ(calls(), (std::vector<std::string>{"a.update", "b.update", "b.update", "a.update",
                                                 "a.update", "b.update"}));
}

TEST_F(FramePasses, ComponentsAddedDuringAPassJoinTheNextOneAfterTheirStart) {
    auto* host = make_object("Host").add_component<Actor>();
    int frame = 0;
    host->on_tick = [&] {
        if (++frame != 2) return;
        // Added in the update pass: not updated now; started before its first late update.
        make_object("New").add_component<Mover>()->label = "new";
        make_object("Ov").add_component<Overlay>()->label = "ov";
    };
    step(3);
    EXPECT_EQ(calls(),
              (std::vector<std::string>{"ov.start", "new.update", "ov.late", "ov.gui", "ov.gui"}));
}

TEST_F(FramePasses, ComponentMadeDuringAFixedStepIsStartedInTheUpdatePass) {
    auto* host = make_object("Host").add_component<Actor>();
    bool made = false;
    host->on_fixed = [&] {
        if (made) return;
        made = true;
        make_object("Ov").add_component<Overlay>()->label = "ov";
    };
    step(1, 0.025f);  // one fixed step
    EXPECT_EQ(calls(), (std::vector<std::string>{"ov.start", "ov.late", "ov.gui", "ov.gui"}));
}

TEST_F(FramePasses, FreeingComponentsInThePassSkipsThemSafely) {
    auto& keeper = make_object("First");
    keeper.set_survives_load(true);
    auto* first = keeper.add_component<Actor>();
    for (int i = 0; i < 3; ++i) make_object("M" + std::to_string(i)).add_component<Mover>();
    step();
    calls().clear();
    first->on_tick = [&] { rt().clear_scene(); };  // frees the movers after it in the pass
    step();
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(rt().all_objects().size(), 1u);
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
    EXPECT_EQ(calls().size(), 3u);
    int logged = 0;
    for (auto& l : log.lines())
        logged += l.find("Bad:Actor.on_update: missing Target reference") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

TEST_F(FramePasses, ResetForTestsAlsoDestroysObjectsThatSurviveLoads) {
    auto& keep = make_object("Keeper");
    keep.set_survives_load(true);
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
    EXPECT_EQ(h->first->tag(), "one");
    EXPECT_EQ(h->deep->parent()->tag(), "two");
    EXPECT_EQ(h->later->name(), "Solo");
}

}  // namespace
