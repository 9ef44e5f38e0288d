// Delayed calls by name, routines and the fixed step, in scaled and real time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Checks when delayed calls, routines and fixed steps run, in scaled and in real time. Timer's
// operations and routines append an entry to its calls list as they run, and the tests move time
// on with step or run_for and then compare that list. Delayed calls are asked for by text and so
// need the names registered in describe, while routines are handed to start_routine as objects.
// The last two tests turn to scene loads and object lookup.
class Timer : public engine::Component {
    ENGINE_COMPONENT(Timer)
  public:
    // The number depends on the writer: Chain stores the frame count and real stores real time.
    std::vector<std::pair<std::string, double>> calls;  // name, scaled time
    int fixed_steps = 0;
    int routine_steps = 0;

    static void describe(engine::TypeBuilder<Timer>& t) {
        t.op("Fire", &Timer::Fire);
        t.op("Chain", &Timer::Chain);
        t.op("A", &Timer::A);
        t.op("B", &Timer::B);
        t.op("C", &Timer::C);
    }
    void A() { calls.emplace_back("A", engine::Runtime::get().time()); }
    void B() { calls.emplace_back("B", engine::Runtime::get().time()); }
    void C() { calls.emplace_back("C", engine::Runtime::get().time()); }
    void Fire() { calls.emplace_back("Fire", engine::Runtime::get().time()); }
    void Chain() {
        calls.emplace_back("Chain", static_cast<double>(engine::Runtime::get().frame_count()));
        // Queued from inside a running call, which lets the tests see whether a call added during
        // the pass waits for the next frame.
        invoke("Fire", 0.0f);
    }
    // The coroutine keeps the this pointer and not the Timer itself, so it must not be resumed
    // once the component is gone.
    engine::Routine scaled(float s) {
        co_await engine::wait_seconds(s);
        calls.emplace_back("scaled", engine::Runtime::get().time());
    }
    engine::Routine real(float s) {
        co_await engine::wait_real_seconds(s);
        calls.emplace_back("real", engine::Runtime::get().real_time());
    }
    // Never ends by itself. It counts once when started and once for each frame it is resumed in.
    engine::Routine counting() {
        for (;;) {
            ++routine_steps;
            co_await engine::next_frame();
        }
    }
    // The shared pointer is taken by value, so the coroutine holds a copy and the condition a
    // further one. Both are released only when the coroutine is destroyed, which the tests read
    // from use_count().
    engine::Routine until_flag(std::shared_ptr<bool> flag) {
        // Bound to a named local, as wait_until asks.
        auto w = engine::wait_until([flag] { return *flag; });
        co_await w;
        calls.emplace_back("flag", engine::Runtime::get().time());
    }
    engine::Routine until_failing(std::shared_ptr<int> checks) {
        auto w = engine::wait_until([checks]() -> bool {
            ++*checks;
            throw engine::MissingReference("missing Fader reference");
        });
        co_await w;
        // Reached only if the exception from the condition were swallowed by the wait.
        calls.emplace_back("past the wait", engine::Runtime::get().time());
    }
    engine::Routine failing() {
        // Waiting first makes the exception come out of a later resume and not out of
        // start_routine.
        co_await engine::next_frame();
        throw engine::MissingReference("gone");
    }

  protected:
    void on_fixed_update() override { ++fixed_steps; }
};
ENGINE_REGISTER_COMPONENT(Timer)

class Timing : public testing_support::RuntimeFixture {
  protected:
    // The object name T gives the expected log lines their T:Timer prefix.
    Timer& make_timer() { return *make_object("T").add_component<Timer>(); }
};

TEST_F(Timing, DelayedCallsCountScaledTime) {
    struct Case {
        float scale;
        float delay;
        float run;
        bool fired;
    };
    // The run lengths are unscaled. At scale 0.1 a run of 4.0 s gives 0.4 s, short of the 0.5 s
    // delay, while 5.2 s gives 0.52 s and fires.
    for (Case c : {Case{1.0f, 1.0f, 1.1f, true}, Case{1.0f, 1.0f, 0.9f, false},
                   Case{0.0f, 0.5f, 5.0f, false}, Case{0.1f, 0.5f, 4.0f, false},
                   Case{0.1f, 0.5f, 5.2f, true}}) {
        // Each case needs a fresh runtime, or time and pending calls would carry over from the one
        // before.
        rt().reset_for_tests();
        Timer& t = make_timer();
        rt().set_time_scale(c.scale);
        t.invoke("Fire", c.delay);
        run_for(c.run);
        EXPECT_EQ(!t.calls.empty(), c.fired) << "scale " << c.scale << " run " << c.run;
    }
}

TEST_F(Timing, DelayedCallsSurviveDeactivationAndEndWithTheComponent) {
    Timer& t = make_timer();
    t.invoke("Fire", 0.2f);
    // Delayed calls go on while the object is inactive, unlike routines, which end there.
    t.object().set_active(false);
    run_for(0.5f);
    EXPECT_EQ(t.calls.size(), 1u);

    auto& o2 = make_object("T2");
    auto* t2 = o2.add_component<Timer>();
    t2->invoke("Fire", 0.2f);
    rt().destroy(o2);
    run_for(0.5f);  // nothing runs on a destroyed component
}

TEST_F(Timing, ZeroDelayCallMadeDuringTheCallPassRunsNextFrame) {
    Timer& t = make_timer();
    t.invoke("Chain", 0.0f);
    step();  // Chain runs, queues Fire for 0 s
    ASSERT_EQ(t.calls.size(), 1u);
    // If the pass also took calls added while it ran, a call that queues itself with no delay
    // would keep the frame from ending.
    step();
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[1].first, "Fire");
}

TEST_F(Timing, DueCallsRunByDueTimeThenByScheduleOrder) {
    Timer& t = make_timer();
    t.invoke("Chain", 0.05f);
    t.invoke("Fire", 0.0f);
    t.invoke("Fire", 0.08f);
    t.invoke("Chain", 0.0f);
    step(1, 0.1f);  // all four are due in this frame
    std::vector<std::string> names;
    for (auto& c : t.calls) names.push_back(c.first);
    // By due time: Fire and Chain at 0 in the order asked, Chain at 0.05, Fire at 0.08.
    EXPECT_EQ(names, (std::vector<std::string>{"Fire", "Chain", "Chain", "Fire"}));
    EXPECT_TRUE(t.is_invoking("Fire"));  // queued by the Chains: next frame
    step(1, 0.1f);
    // Four calls from the first frame and one Fire from each of the two Chains.
    EXPECT_EQ(t.calls.size(), 6u);
    EXPECT_FALSE(t.is_invoking("Fire"));
}

TEST_F(Timing, ManyCallsOfMixedDelaysRunInDueOrderAndCancelledOnesNever) {
    // Delays in and out of the order asked for, with ties, on both clocks; B cancelled.
    Timer& t = make_timer();
    struct Asked {
        std::string op;
        float delay;
        int order;
    };
    std::vector<Asked> asked;
    const char* ops[] = {"A", "B", "C"};
    // A fixed start value and wrapping unsigned arithmetic give the same sequence of calls in
    // every run.
    unsigned r = 12345;
    for (int i = 0; i < 300; ++i) {
        r = r * 1103515245u + 12345u;
        // Delays fall on seven values from 0 to 0.6 s, so 300 calls are sure to hold many ties.
        const float delay = static_cast<float>((r >> 16) % 7) * 0.1f;
        const std::string op = ops[(r >> 8) % 3];
        t.invoke(op, delay, i % 2 == 0);  // every other one on the real clock
        asked.push_back({op, delay, i});
    }
    // Cancels by name whatever clock the call was put on.
    t.cancel_invoke("B");
    run_for(1.0f);  // time scale 1: both clocks run alike
    std::vector<Asked> expected;
    for (const Asked& a : asked)
        if (a.op != "B") expected.push_back(a);
    // The sort has to be stable, since calls with equal delays must run in the order they were
    // asked for.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const Asked& a, const Asked& b) { return a.delay < b.delay; });
    ASSERT_EQ(t.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(t.calls[i].first, expected[i].op)
            << "call " << i << ", asked as " << expected[i].order;
    EXPECT_FALSE(t.is_invoking("A"));
}

TEST_F(Timing, WaitUntilWithACapturedSharedPointerResumesAndLetsGo) {
    Timer& t = make_timer();
    auto flag = std::make_shared<bool>(false);
    t.start_routine(t.until_flag(flag));
    step(3);
    EXPECT_TRUE(t.calls.empty());
    // Beyond the test's own pointer, the waiting routine still holds the flag.
    EXPECT_GT(flag.use_count(), 1);
    *flag = true;
    step();
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].first, "flag");
    EXPECT_EQ(flag.use_count(), 1);  // the finished routine released its condition
}

TEST_F(Timing, UnknownOperationIsReportedWithThePath) {
    allow_error_lines("T:Timer: no operation 'Nope' to call");
    Timer& t = make_timer();
    t.invoke("Nope", 0.0f);
    // The log is read after two frames, so the test does not fix whether the line is written by
    // invoke or when the call falls due.
    step(2);
    bool found = false;
    for (auto& l : log.lines())
        found = found || l.find("T:Timer: no operation 'Nope'") != std::string::npos;
    EXPECT_TRUE(found);
}

TEST_F(Timing, RoutinesWaitScaledOrRealTime) {
    Timer& t = make_timer();
    rt().set_time_scale(0.0f);
    t.start_routine(t.scaled(1.0f));
    t.start_routine(t.real(1.0f));
    // Real time passes 1 s here while scaled time stands still, so only one of the two waits ends.
    run_for(2.0f);
    ASSERT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(t.calls[0].first, "real");
    rt().set_time_scale(1.0f);
    run_for(1.1f);
    ASSERT_EQ(t.calls.size(), 2u);
    EXPECT_EQ(t.calls[1].first, "scaled");
}

TEST_F(Timing, RoutinesStopOnDeactivationAndAfterAnException) {
    allow_error_lines("T:Timer: routine ended: gone");
    Timer& t = make_timer();
    t.start_routine(t.counting());
    EXPECT_EQ(t.routine_steps, 1);  // runs at once up to its first wait
    step(3);
    EXPECT_EQ(t.routine_steps, 4);
    // Switched off and on with no frame between, and still the routine is ended and does not
    // resume.
    t.object().set_active(false);
    t.object().set_active(true);
    step(3);
    EXPECT_EQ(t.routine_steps, 4);

    t.start_routine(t.failing());
    step(3);
    bool logged = false;
    for (auto& l : log.lines())
        logged = logged || l.find("routine ended: gone") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Timing, AWaitConditionThatThrowsEndsTheRoutineWithALogLine) {
    allow_error_lines("T:Timer: routine ended: missing Fader reference");
    Timer& t = make_timer();
    auto checks = std::make_shared<int>(0);
    t.start_routine(t.until_failing(checks));
    step(4);
    EXPECT_TRUE(t.calls.empty());  // never past its wait
    EXPECT_EQ(*checks, 1);         // and never asked again
    // Back to the test's own pointer: the ended routine has let go of its condition.
    EXPECT_EQ(checks.use_count(), 1);
    int logged = 0;
    for (auto& l : log.lines())
        logged += l.find("T:Timer: routine ended: missing Fader reference") != std::string::npos;
    EXPECT_EQ(logged, 1);
}

TEST_F(Timing, FixedStepIsTwoHundredthsOfScaledTime) {
    Timer& t = make_timer();
    run_for(1.0f);
    // 1 s in steps of 0.02 s makes 50, and at scale 0.1 the same run makes 5. The tolerance of one
    // allows for a frame that does not end on a step boundary.
    EXPECT_NEAR(t.fixed_steps, 50, 1);
    t.fixed_steps = 0;
    rt().set_time_scale(0.1f);
    run_for(1.0f);
    EXPECT_NEAR(t.fixed_steps, 5, 1);
    t.fixed_steps = 0;
    rt().set_time_scale(0.0f);
    run_for(1.0f);
    EXPECT_EQ(t.fixed_steps, 0);
}

TEST_F(Timing, LastSceneLoadAskedForInAFrameWins) {
    // Two scenes, each with an object named after it.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ridgeline-loads-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::ofstream(dir / "build.yaml") << "scenes:\n  - A: scenes/a.yaml\n  - B: scenes/b.yaml\n";
    std::ofstream(dir / "scenes/a.yaml") << "objects:\n  - name: InA\n";
    std::ofstream(dir / "scenes/b.yaml") << "objects:\n  - name: InB\n";
    rt().set_content_dir(dir.string());
    // Both orders are tried, so the result cannot come from one scene being preferred. For B, the
    // loop asks for A first and then for B.
    for (const char* last : {"B", "A"}) {
        rt().load_scene(last == std::string("B") ? "A" : "B");
        rt().load_scene(last);
        EXPECT_TRUE(rt().scene_load_pending());
        step();
        EXPECT_EQ(rt().scene_name(), last);
        EXPECT_NE(rt().find_path(std::string("In") + last), nullptr) << last;
        // In the second round this also shows that the scene of the first round is gone.
        EXPECT_EQ(rt().roots().size(), 1u) << "one scene loaded, not both";
    }
    std::filesystem::remove_all(dir);
}

TEST_F(Timing, FindByNameOrTagSeesActiveObjectsOnly) {
    engine::Object& parent = make_object("Parent");
    engine::Object& child = make_object("Child", &parent);
    child.set_tag("Marked");
    engine::Object& off = make_object("Off");
    off.set_tag("Marked");
    off.set_active(false);
    EXPECT_EQ(rt().find_with_tag("Marked"), &child);
    EXPECT_EQ(rt().find("Child"), &child);
    parent.set_active(false);  // active itself, inactive in the hierarchy
    EXPECT_EQ(rt().find_with_tag("Marked"), nullptr);
    EXPECT_EQ(rt().find("Child"), nullptr);
    EXPECT_EQ(rt().find("Off"), nullptr);
    off.set_active(true);
    // The parent is still inactive, so of the two tagged objects only this one can be found.
    EXPECT_EQ(rt().find_with_tag("Marked"), &off);
}

}  // namespace
