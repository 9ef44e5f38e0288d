// Small components for the demo scenes (content/scenes/demo_*.yaml): enough behaviour to show
// every console command at work — a routine, delayed calls, a message, a scene change, the store.
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/platform/platform.hpp"
#include "engine/store/store.hpp"

namespace demo {

// DemoDirector goes through these in order: Waiting from construction, Counting once warm_up's
// wait is over, Done when Tick finds the count at MaxTicks. Its methods have no step back.
enum class DemoPhase { Waiting, Counting, Done };

}  // namespace demo

// The numbers follow the enum's order, so a phase inserted in the middle shifts the later ones
// here too. This sits outside the namespace, hence the qualified name.
ENGINE_ENUM_NAMES(demo::DemoPhase, {{0, "Waiting"}, {1, "Counting"}, {2, "Done"}})

namespace demo {

/// Process-wide demo counters (a static holder, reachable as "DemoCounters").
class DemoCounters {
  public:
    // Belongs to the process, not to a scene object, so a scene change leaves the count standing
    // until Reset.
    static inline int Pokes = 0;
    static void Reset() { Pokes = 0; }
    static void describe(engine::TypeBuilder<DemoCounters>& t) {
        t.static_field("Pokes", &DemoCounters::Pokes);
        t.static_op("Reset", &DemoCounters::Reset);
    }
};
ENGINE_REGISTER_STATIC(DemoCounters)

/// Answers the "OnPoke" message with a log line naming who poked it.
class DemoListener : public engine::Component {
    ENGINE_COMPONENT(DemoListener)
  public:
    std::string Label;

    static void describe(engine::TypeBuilder<DemoListener>& t) {
        t.field("Label", &DemoListener::Label);
        t.message("OnPoke", &DemoListener::OnPoke);
    }
    // DemoDirector::Poke reaches this through the name registered above and passes a std::string;
    // the name and the parameter must stay in step with that call.
    void OnPoke(const std::string& by) {
        ++DemoCounters::Pokes;
        engine::debug_log("Poked by " + by + " (" + Label + ")");
    }
};
ENGINE_REGISTER_COMPONENT(DemoListener)

/// Warms up for a second (a routine), counts ticks (delayed calls by name), shows its banner,
/// then moves on to the next scene.
class DemoDirector : public engine::Component {
    ENGINE_COMPONENT(DemoDirector)
  public:
    std::string Greeting = "Hello";
    int Ticks = 0;
    // Compared after the increment: 3 gives ticks 1, 2 and 3, while 0 or less still gives one
    // tick.
    int MaxTicks = 3;
    // Seconds before the first tick as well as between ticks. With the defaults, ticks fall about
    // 1.5, 2.0 and 2.5 s after the start, and GoNext about 3.5 s.
    float TickDelay = 0.5f;
    float Speed = 1.0f;
    bool AutoAdvance = true;
    DemoPhase Phase = DemoPhase::Waiting;
    engine::ObjectRef Banner;
    engine::Ref<DemoListener> Listener;
    std::string NextScene;
    engine::Vec3 Offset{0.0f};
    std::vector<int> Marks;

    static void describe(engine::TypeBuilder<DemoDirector>& t) {
        t.field("Greeting", &DemoDirector::Greeting);
        t.field("Ticks", &DemoDirector::Ticks);
        t.field("MaxTicks", &DemoDirector::MaxTicks);
        t.field("TickDelay", &DemoDirector::TickDelay);
        t.field("Speed", &DemoDirector::Speed);
        t.field("AutoAdvance", &DemoDirector::AutoAdvance);
        t.field("Phase", &DemoDirector::Phase);
        t.field("Banner", &DemoDirector::Banner);
        t.field("Listener", &DemoDirector::Listener);
        t.field("NextScene", &DemoDirector::NextScene);
        t.field("Offset", &DemoDirector::Offset);
        t.field("Marks", &DemoDirector::Marks);
        t.op("Tick", &DemoDirector::Tick);
        t.op("Say", &DemoDirector::Say);
        t.op("AddTicks", &DemoDirector::AddTicks);
        t.op("ShowBanner", &DemoDirector::ShowBanner);
        t.op("SetTimeScale", &DemoDirector::SetTimeScale);
        t.op("Poke", &DemoDirector::Poke);
        t.op("GoNext", &DemoDirector::GoNext);
    }

    // Each run schedules at most one follow-up: itself while the count is short, otherwise GoNext.
    // The names given to invoke are strings, so they must be changed along with the ops in
    // describe.
    void Tick() {
        ++Ticks;
        engine::debug_log("Tick " + std::to_string(Ticks));
        if (Ticks < MaxTicks) {
            invoke("Tick", TickDelay);
            return;
        }
        Phase = DemoPhase::Done;
        engine::debug_log("Counting done");
        // A scene may leave Banner unset; counting then ends without one.
        if (Banner) Banner->set_active(true);
        // The extra second leaves the banner on view before the scene changes. With AutoAdvance
        // off, the scene stays until GoNext is called.
        if (AutoAdvance) invoke("GoNext", 1.0f);
    }
    void Say(std::string text) { engine::debug_log("Say: " + text); }
    // Changes the count alone; the limit is checked at the next Tick. With Ticks at 1, adding 5
    // makes that tick number 7, which ends the counting.
    void AddTicks(int n) { Ticks += n; }
    void ShowBanner(bool show) { Banner->set_active(show); }
    void SetTimeScale(float s) { engine::set_time_scale(s); }
    void Poke() {
        if (Listener)
            engine::runtime().send_message(Listener->object(), "OnPoke", std::string("console"));
    }
    void GoNext() {
        engine::debug_log("Leaving for " + NextScene);
        engine::load_scene(NextScene);
    }

  protected:
    void on_create() override { engine::debug_log("Demo director created"); }
    void on_start() override {
        engine::debug_log(Greeting);
        start_routine(warm_up());
    }

  private:
    // A coroutine: it suspends at the wait while frames go on, and Phase stays Waiting until it
    // resumes.
    engine::Routine warm_up() {
        co_await engine::wait_seconds(1.0f);
        Phase = DemoPhase::Counting;
        engine::debug_log("Warm-up done");
        invoke("Tick", TickDelay);
    }
};
ENGINE_REGISTER_COMPONENT(DemoDirector)

/// Counts visits of its scene in the store and ends the game after a while.
class DemoArrival : public engine::Component {
    ENGINE_COMPONENT(DemoArrival)
  public:
    // Seconds from the start to Finish; zero or less keeps the scene running.
    float FinishAfter = 2.0f;
    int Visits = 0;

    static void describe(engine::TypeBuilder<DemoArrival>& t) {
        t.field("FinishAfter", &DemoArrival::FinishAfter);
        t.field("Visits", &DemoArrival::Visits);
        t.op("Finish", &DemoArrival::Finish);
    }
    // The headless runner's quit check picks up this request and returns the 0 as the exit status.
    void Finish() {
        engine::debug_log("Demo finished");
        engine::Platform::quit(0);
    }

  protected:
    void on_start() override {
        // The stored count overwrites whatever the scene gave Visits: a stored 4 becomes 5 and is
        // written back at once. It lasts between runs only when the session has its store file.
        Visits = engine::store().get_int("DemoVisits") + 1;
        engine::store().set_int("DemoVisits", Visits);
        engine::debug_log("Arrived at " + engine::runtime().scene_name());
        engine::debug_log("Visits: " + std::to_string(Visits));
        if (FinishAfter > 0.0f) invoke("Finish", FinishAfter);
    }
};
ENGINE_REGISTER_COMPONENT(DemoArrival)

}  // namespace demo
