// Lifecycle order, activation, deferred destroy, stale handles and failure isolation.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Runs small scenes through the engine runtime and checks which component callbacks run, and in
// what order. A Recorder writes its callbacks into one vector shared by the whole process, so the
// fixture empties it before each test and a test empties it again when it wants only what follows.
// Frames pass only through step(), so checks made before a step show what happens at once and
// checks after it show what waits for the frame. Other tests look at references, error texts and
// the structure version instead.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

// Writes every callback it gets into the journal, prefixed by its label.
class Recorder : public engine::Component {
    ENGINE_COMPONENT(Recorder)
  public:
    std::string label;
    engine::ObjectRef other;
    bool fail_update = false;
    int updates = 0;

    static void describe(engine::TypeBuilder<Recorder>& t) {
        // Scene text can set the fields named here, which is how the tests below fill label and
        // other. The other two members are set or read from C++ only.
        t.field("label", &Recorder::label);
        t.field("other", &Recorder::other);
        t.op("Ping", &Recorder::Ping);
        t.op("Named", &Recorder::Named);
        t.message("OnPoke", &Recorder::OnPoke);
    }
    void Ping() { journal().push_back(label + ".Ping"); }
    void Named(std::string s) { journal().push_back(label + ".Named " + s); }
    void OnPoke() { journal().push_back(label + ".OnPoke"); }

  protected:
    void on_create() override { journal().push_back(label + ".create"); }
    void on_enable() override { journal().push_back(label + ".enable"); }
    void on_disable() override { journal().push_back(label + ".disable"); }
    void on_start() override { journal().push_back(label + ".start"); }
    void on_update() override {
        // Counted before the possible throw, so a failing update is counted as well.
        ++updates;
        if (fail_update) {
            (void)other->name();  // throws when other is missing
        }
    }
    void on_destroy() override { journal().push_back(label + ".destroy"); }
};
ENGINE_REGISTER_COMPONENT(Recorder)

class Lifecycle : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        // The base fixture goes first, so the journal starts empty whatever that step leaves in
        // it.
        RuntimeFixture::SetUp();
        journal().clear();
    }
};

TEST_F(Lifecycle, SceneLoadCreatesEverythingBeforeAnyStart) {
    load_scene_text(R"(
objects:
  - name: A
    components:
      - Recorder: {label: a}
  - name: B
    active: false
    components:
      - Recorder: {label: b}
  - name: C
    components:
      - Recorder: {label: c, enabled: false}
)");
    // B is inactive, so its component is not even created. C is active but its component is
    // disabled, so it is created and not enabled. Both creates come before the one enable.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.create", "c.create", "a.enable"}));
    journal().clear();
    step();
    // The disabled c gets no start from the frame either.
    EXPECT_EQ(journal(), (std::vector<std::string>{"a.start"}));
}

TEST_F(Lifecycle, ActivationRunsCreateOnceAndEnableOnEachTransition) {
    auto& o = make_object("O");
    // Made inactive before the component is added, so create waits for activation and the label is
    // already set when the first entry is written.
    o.set_active(false);
    auto* r = o.add_component<Recorder>();
    r->label = "r";
    EXPECT_TRUE(journal().empty());
    o.set_active(true);
    o.set_active(true);  // already active: nothing
    o.set_active(false);
    o.set_active(true);
    // No start appears because no frame has run.
    EXPECT_EQ(journal(),
              (std::vector<std::string>{"r.create", "r.enable", "r.disable", "r.enable"}));
}

TEST_F(Lifecycle, DisabledComponentIsCreatedButNotStartedUntilEnabled) {
    auto& o = make_object("O");
    o.set_active(false);
    auto* r = o.add_component<Recorder>();
    r->label = "r";
    // Disabled while the object is still inactive, so the activation below creates the component
    // without enabling it.
    r->set_enabled(false);
    o.set_active(true);
    step(3);
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.create"}));
    r->set_enabled(true);
    step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.create", "r.enable", "r.start"}));
    // The frame that starts a component also updates it, and the three frames spent disabled added
    // nothing.
    EXPECT_EQ(r->updates, 1);
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrameAndHandlesGoStale) {
    auto& o = make_object("O");
    auto* r = o.add_component<Recorder>();
    r->label = "r";
    engine::Ref<Recorder> ref(r);
    engine::ObjectRef oref(&o);
    step();
    rt().destroy(o);
    EXPECT_TRUE(oref);  // still there until the frame ends
    step();
    EXPECT_FALSE(oref);
    EXPECT_FALSE(ref);
    // A stale typed reference throws on access instead of leading to freed memory.
    EXPECT_THROW((void)ref->label, engine::MissingReference);
    EXPECT_EQ(journal().back(), "r.destroy");
}

TEST_F(Lifecycle, DestroyWithDelayCountsScaledTimeAndCanBeCancelled) {
    auto& a = make_object("A");
    auto& b = make_object("B");
    engine::ObjectRef ra(&a), rb(&b);
    rt().destroy(a, 0.5f);
    rt().destroy(b, 0.5f);
    // b had the same delay as a, so its survival at the end can only come from this cancel.
    rt().cancel_destroy(b);
    rt().set_time_scale(0.0f);
    // With a time scale of 0 these 60 frames use up none of the 0.5 s delay.
    step(60);
    EXPECT_TRUE(ra);
    rt().set_time_scale(1.0f);
    step(40);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
}

TEST_F(Lifecycle, MissingReferenceFailsOnlyThatCallbackAndIsLoggedOnce) {
    allow_error_lines("O:Recorder.on_update: unset object reference");
    auto& o = make_object("O");
    auto* bad = o.add_component<Recorder>();
    bad->label = "bad";
    bad->fail_update = true;
    auto& p = make_object("P");
    auto* good = p.add_component<Recorder>();
    good->label = "good";
    step(5);
    // Five failures here against one log line below: the error is written once per callback, not
    // once per frame, and a failure does not stop later calls.
    EXPECT_EQ(bad->updates, 5);   // called every frame, failing every time
    EXPECT_EQ(good->updates, 5);  // unaffected
    int errors = 0;
    for (auto& l : log.lines())
        if (l.find("O:Recorder.on_update") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}

TEST_F(Lifecycle, MessagesReachEveryHandlingComponentOfActiveObjectsOnly) {
    auto& o = make_object("O");
    o.add_component<Recorder>()->label = "x";
    o.add_component<Recorder>()->label = "y";
    journal().clear();
    rt().send_message(o, "OnPoke");
    // A name that no component handles is passed over without an exception.
    rt().send_message(o, "NoSuchMessage");
    o.set_active(false);
    journal().clear();
    rt().send_message(o, "OnPoke");
    EXPECT_TRUE(journal().empty());
    o.set_active(true);
    // Reactivation writes enable entries, which would otherwise stand before the two messages.
    journal().clear();
    rt().send_message(o, "OnPoke");
    // Components of one object get the message in the order they were added.
    EXPECT_EQ(journal(), (std::vector<std::string>{"x.OnPoke", "y.OnPoke"}));
}

TEST_F(Lifecycle, ReferencesInSceneFilesResolveForwardAndErrorsNameTheLine) {
    load_scene_text(R"(
objects:
  - name: A
    components:
      - Recorder: {label: a, other: B/Child}
  - name: B
    children:
      - name: Child
)");
    // A comes before B in the text, so the path B/Child can be resolved only after the later
    // objects exist.
    auto* a = rt().find_path("A")->get_component<Recorder>();
    EXPECT_EQ(a->other->path(), "B/Child");

    // Fails if the load succeeds or if the error lacks the expected piece. An exception of another
    // type is not caught here and fails the test as well.
    auto bad = [&](const std::string& yaml, const std::string& expect) {
        try {
            load_scene_text(yaml);
            ADD_FAILURE() << "no error for " << expect;
        } catch (const engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find(expect), std::string::npos) << e.what();
        }
    };
    bad("objects:\n  - name: A\n    components:\n      - Recorder: {other: Nope}\n",
        ":4: no object at path 'Nope'");
    bad("objects:\n  - name: A\n    components:\n      - NoSuchClass\n",
        ":4: unknown component class 'NoSuchClass'");
    bad("objects:\n  - name: A\n    components:\n      - Recorder: {nofield: 1}\n",
        ":4: unknown field 'nofield' of Recorder");
    bad("objects:\n  - template: nothere\n", ":2: no template named 'nothere'");
    bad("objects: [\n", "ridgeline-scene");
}

TEST_F(Lifecycle, TheStructureVersionMovesWhenObjectsOrComponentsComeOrGo) {
    // What a cache of the scene's objects may rely on: it is complete while the version stays.
    auto& o = make_object("O");
    auto* r = o.add_component<Recorder>();
    struct Case {
        const char* what;
        std::function<void()> change;
        bool moves;
    };
    // The cases run in this order and build on each other: the third destroys the P made by the
    // first, and the fourth runs the frame that carries the destroy out. The objects o and r are
    // last used before the scene load.
    const std::vector<Case> cases = {
        {"an object made", [&] { make_object("P"); }, true},
        {"a component added", [&] { o.add_component<Recorder>(); }, true},
        {"a destroy asked for, not yet done", [&] { rt().destroy(*rt().find_path("P")); }, false},
        {"the frame's destroys", [&] { step(); }, true},
        {"a component disabled, the object moved and hidden",
         [&] {
             r->set_enabled(false);
             o.set_position({1, 2, 3});
             o.set_active(false);
         },
         false},
        {"a scene load", [&] { load_scene_text("objects:\n  - name: Fresh\n"); }, true},
        {"a quiet frame", [&] { step(); }, false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = rt().structure_version();
        c.change();
        // Only a difference counts, so a case may move the version by more than one.
        EXPECT_EQ(rt().structure_version() != before, c.moves) << c.what;
    }
}

TEST_F(Lifecycle, TemplateCopiesAreCreatedDuringTheCallAndResolveInsideThemselves) {
    rt().register_template("pair", engine::Data::parse_text(R"(
name: Pair
components:
  - Recorder: {label: root, other: Inner}
children:
  - name: Inner
    components:
      - Recorder: {label: inner}
)",
                                                            "pair"));
    engine::Object& copy =
        rt().instantiate(engine::TemplateRef{"pair"}, {1, 2, 3}, engine::euler(0, 90, 0));
    // No step has run, so create and enable both happen inside instantiate. Root and child are
    // created before either is enabled.
    EXPECT_EQ(journal(), (std::vector<std::string>{"root.create", "inner.create", "root.enable",
                                                   "inner.enable"}));
    auto* rec = copy.get_component<Recorder>();
    // The path Inner is looked up from the copy's own root, so it finds the child of this copy.
    EXPECT_EQ(rec->other.get(), copy.find_child("Inner"));
    EXPECT_NEAR(copy.position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(copy.forward().x, 1.0f, 1e-5f);  // a yaw of +90 turns +z into +x
}

}  // namespace
