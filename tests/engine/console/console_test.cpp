// The console against a small scene: targets, values, calls, expectations, frames, statuses
// and commands added by other modules.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/console/console.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/store/store.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

// Runs script text through engine::Console against a small scene and checks the returned status,
// the text printed to out, and the state left in Probe, ProbeStatics, Journal or the store. Every
// test starts from the fixture's SetUp, which reloads the scene and resets what is static. run()
// makes a new console for each script, so scene changes carry over from one run to the next within
// a test, while printed output does not. Status 0 means the script ended well or quit, 1 a failed
// expectation, 2 a line that could not be read or carried out; a quit check can return its own
// code.
enum class Mood { Calm, Alert };

}  // namespace

// These names are the text form of the enum in scripts: get prints Calm for 0, and set accepts
// Alert but refuses a word that is not in the table.
ENGINE_ENUM_NAMES(Mood, {{0, "Calm"}, {1, "Alert"}})

namespace {

struct Journal {
    // Flag and Say change no field, so they leave their trace here. The list is one static shared
    // by every test in the process, which is why SetUp has to clear it.
    static std::vector<std::string>& calls() {
        static std::vector<std::string> c;
        return c;
    }
};

class Probe : public engine::Component {
    ENGINE_COMPONENT(Probe)
  public:
    int count = 0;
    // As a float this is not exactly 0.1, yet get has to print it as 0.1, without the extra
    // digits.
    float speed = 0.1f;
    std::string label;
    Mood mood = Mood::Calm;
    engine::ObjectRef target;
    engine::Vec3 offset{0.0f};
    // Left out of describe, so only the C++ side of the tests reads it. It rises by one for each
    // frame that updates the component.
    int updates = 0;

    // The strings given here are the names scripts write after the dot. Renaming a member in C++
    // leaves scripts working as long as its string stays the same.
    static void describe(engine::TypeBuilder<Probe>& t) {
        t.field("count", &Probe::count);
        t.field("speed", &Probe::speed);
        t.field("label", &Probe::label);
        t.field("mood", &Probe::mood);
        t.field("target", &Probe::target);
        t.field("offset", &Probe::offset);
        t.op("Bump", &Probe::Bump);
        t.op("Add", &Probe::Add);
        t.op("Scale", &Probe::Scale);
        t.op("Flag", &Probe::Flag);
        t.op("Say", &Probe::Say);
        t.op("Fail", &Probe::Fail);
        t.op("Later", &Probe::Later);
    }
    void Bump() { ++count; }
    void Add(int n) { count += n; }
    void Scale(float f) { speed *= f; }
    void Flag(bool b) { Journal::calls().push_back(b ? "flag on" : "flag off"); }
    void Say(std::string s) { Journal::calls().push_back("say " + s); }
    // Reads through target only to raise the unset-reference error. The scene points target at
    // World/Rock, so a test must clear it first to see the failure.
    void Fail() { (void)target->name(); }
    // Goes by the operation's name and a delay in seconds: with frames of 0.1 s, Bump has not run
    // after 0.4 s and has run after 0.5 s.
    void Later() { invoke("Bump", 0.5f); }

  protected:
    void on_update() override { ++updates; }
};
ENGINE_REGISTER_COMPONENT(Probe)

// A derived class: reachable by its base's name, with the base's fields.
class LoudProbe : public Probe {
    ENGINE_COMPONENT(LoudProbe)
  public:
    int volume = 11;
    static void describe(engine::TypeBuilder<LoudProbe>& t) {
        // Without the base, neither @Probe nor #Sleepy:Probe would match this class, and label,
        // which the scene sets on the sleeper, would not be its field.
        t.base("Probe");
        t.field("volume", &LoudProbe::volume);
    }
};
ENGINE_REGISTER_COMPONENT(LoudProbe)

struct ProbeStatics {
    // Belongs to no object, so reloading the scene does not reset it; SetUp puts it back to 3.
    static inline int Level = 3;
    static void Up() { ++Level; }
    static void describe(engine::TypeBuilder<ProbeStatics>& t) {
        t.static_field("Level", &ProbeStatics::Level);
        t.static_op("Up", &ProbeStatics::Up);
    }
};
ENGINE_REGISTER_STATIC(ProbeStatics)

const char* kScene = R"(
objects:
  - name: Player
    tag: Player
    components:
      - Probe: {label: player, target: World/Rock, offset: [1, 2.5, -3]}
  - name: World
    children:
      - name: Rock
      - name: Sleeper
        active: false
        tag: Sleepy
        components:
          - LoudProbe: {label: sleeper}
)";

class ConsoleTest : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        // The base goes first, since the steps below work on the runtime it prepares. The fresh
        // memory store keeps keys written by one test out of the next.
        RuntimeFixture::SetUp();
        Journal::calls().clear();
        ProbeStatics::Level = 3;
        engine::set_store(engine::make_memory_store());
        load_scene_text(kScene);
    }
    /// Runs a script; returns the exit status and keeps the output in out.
    int run(const std::string& script, float dt = 0.1f) {
        // Emptied first, so that a test can compare the whole output of its latest run.
        out.str("");
        engine::Console console(out, dt);
        std::istringstream in(script);
        return console.run_script(in);
    }
    // Looks the object up afresh on each call, so it stays right after a test loads another scene.
    // It checks nothing for null: the loaded scene must have a Player with a Probe.
    Probe& player() { return *rt().find_path("Player")->get_component<Probe>(); }
    std::ostringstream out;
};

TEST_F(ConsoleTest, GetPrintsValuesInTheirCodecForm) {
    EXPECT_EQ(run("get Player:Probe.speed\n"
                  "get Player:Probe.mood\n"
                  "get #Player:Probe.target\n"
                  "get Player:Probe.offset\n"
                  "get Player:Probe.label\n"
                  "get Player:Probe.enabled\n"
                  "get ProbeStatics.Level\n"
                  "get World/Sleeper:LoudProbe.volume\n"),
              0);
    // The target is echoed just as it was typed, #Player included, while an object value is
    // printed as its path. enabled can be read although Probe's describe does not list it.
    EXPECT_EQ(out.str(),
              "value: Player:Probe.speed = 0.1\n"
              "value: Player:Probe.mood = Calm\n"
              "value: #Player:Probe.target = World/Rock\n"
              "value: Player:Probe.offset = [1, 2.5, -3]\n"
              "value: Player:Probe.label = player\n"
              "value: Player:Probe.enabled = true\n"
              "value: ProbeStatics.Level = 3\n"
              "value: World/Sleeper:LoudProbe.volume = 11\n");
}

TEST_F(ConsoleTest, TargetsThatDoNotNameExactlyOneThingAreErrors) {
    struct Case {
        const char* line;
        const char* error;
    };
    // The first case counts 2 because a LoudProbe is also a Probe, and being on an inactive object
    // does not hide it. A class target must match exactly one component.
    const Case cases[] = {
        {"get @Probe.count", "2 components of class Probe in the scene"},  // Probe and LoudProbe
        {"get @Nope.count", "unknown class 'Nope'"},
        {"get Missing:Probe.count", "no object at path 'Missing'"},
        {"get World/Rock:Probe.count", "object 'World/Rock' has no Probe"},
        {"get #Ghost:Probe.count", "no object tagged 'Ghost'"},
        {"get Probe.count", "Probe is a component class"},
        {"get Player:Probe.nothing", "Probe has no field 'nothing'"},
        {"get Player:Probe", "expected TARGET.name"},
        {"active Nowhere", "no object at path 'Nowhere'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.line), 2) << c.line;
        // rfind with position 0 can match only at the very start, so this checks that the output
        // begins with the prefix.
        EXPECT_EQ(out.str().rfind("error: line 1: ", 0), 0u) << out.str();
        EXPECT_NE(out.str().find(c.error), std::string::npos) << out.str();
    }
}

TEST_F(ConsoleTest, ClassTargetsFindInactiveObjectsAndDerivedClasses) {
    // The second line names the component by its base class but asks for volume, which only
    // LoudProbe declares: the field is looked up in the component's real class.
    EXPECT_EQ(run("expect get @LoudProbe.label == sleeper\n"
                  "expect get #Sleepy:Probe.volume == 11\n"
                  "expect active #Sleepy == false\n"
                  "expect active World == true\n"),
              0)
        << out.str();
}

TEST_F(ConsoleTest, SetReadsYamlThroughTheFieldCodec) {
    // The value is the rest of the line, so the label needs no quotes around its three words.
    // World/Sleeper is inactive and can still be named as a target.
    EXPECT_EQ(run("set Player:Probe.count 7\n"
                  "set Player:Probe.mood Alert\n"
                  "set Player:Probe.label two words here\n"
                  "set Player:Probe.offset [0, 1.25, 2]\n"
                  "set Player:Probe.target World/Sleeper\n"
                  "set Player:Probe.enabled false\n"
                  "set ProbeStatics.Level 9\n"),
              0)
        << out.str();
    EXPECT_EQ(player().count, 7);
    EXPECT_EQ(player().mood, Mood::Alert);
    EXPECT_EQ(player().label, "two words here");
    EXPECT_EQ(player().offset, engine::Vec3(0.0f, 1.25f, 2.0f));
    EXPECT_EQ(player().target.get(), rt().find_path("World/Sleeper"));
    EXPECT_FALSE(player().enabled());
    EXPECT_EQ(ProbeStatics::Level, 9);

    // null is how a script clears a reference; an empty ObjectRef then tests false.
    EXPECT_EQ(run("set Player:Probe.target null\n"), 0);
    EXPECT_FALSE(player().target);

    struct Case {
        const char* line;
        const char* error;
    };
    // The last two cases are broken as YAML rather than of the wrong type: a list that is never
    // closed, and an alias inside the very node it refers to. Both must end as ordinary script
    // errors with status 2.
    const Case bad[] = {
        {"set Player:Probe.count lots", "bad value for count: expected an integer"},
        {"set Player:Probe.mood Sleepy", "unknown value 'Sleepy'"},
        {"set Player:Probe.target World/Nothing", "no object at path 'World/Nothing'"},
        {"set Player:Probe.offset [1, 2]", "expected a list of 3 numbers"},
        {"set Player:Probe.count [1", "bad value for count"},
        {"set Player:Probe.count &a [*a]", "alias '*a' refers to a node that contains it"},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(run(c.line), 2) << c.line;
        EXPECT_NE(out.str().find(c.error), std::string::npos) << out.str();
    }
    // Still 7 from the first script: a refused value leaves the field as it was.
    EXPECT_EQ(player().count, 7);
}

TEST_F(ConsoleTest, CallParsesTheArgumentForTheOperation) {
    // The operation's parameter type decides how the argument is read, not its look: Say 12
    // receives the text "12", while Add 4 receives a number.
    EXPECT_EQ(run("call Player:Probe.Bump\n"
                  "call Player:Probe.Add 4\n"
                  "call Player:Probe.Scale 2.5\n"
                  "call Player:Probe.Flag true\n"
                  "call Player:Probe.Say \"hello there\"\n"
                  "call Player:Probe.Say 12\n"
                  "call ProbeStatics.Up\n"),
              0)
        << out.str();
    // Bump makes 1 and Add 4 makes 5. Below, 0.1 times 2.5 gives 0.25, and Up takes Level from 3
    // to 4.
    EXPECT_EQ(player().count, 5);
    EXPECT_FLOAT_EQ(player().speed, 0.25f);
    EXPECT_EQ(Journal::calls(), (std::vector<std::string>{"flag on", "say hello there", "say 12"}));
    EXPECT_EQ(ProbeStatics::Level, 4);

    struct Case {
        const char* line;
        const char* error;
    };
    const Case bad[] = {
        {"call Player:Probe.Nope", "Probe has no operation 'Nope'"},
        {"call Player:Probe.Add two", "Probe.Add takes an integer, got 'two'"},
        {"call Player:Probe.Add 1.5", "takes an integer"},
        {"call Player:Probe.Flag maybe", "takes true or false"},
        {"call Player:Probe.Add", "Probe.Add needs an integer"},
        {"call Player:Probe.Bump 1", "Probe.Bump takes no argument"},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(run(c.line), 2) << c.line;
        EXPECT_NE(out.str().find(c.error), std::string::npos) << out.str();
    }
    // None of the refused calls reached its operation, or Add and Bump would have moved the count.
    EXPECT_EQ(player().count, 5);
}

TEST_F(ConsoleTest, AFailingOperationIsLoggedAndTheScriptGoesOn) {
    // Names the error line that this test causes on purpose.
    allow_error_lines("Player:Probe.Fail: unset object reference");
    player().target = nullptr;
    // The error ends the operation but not the script: it goes to the log with the [error] mark,
    // where the second line finds it, and the Bump after it still runs.
    EXPECT_EQ(run("call Player:Probe.Fail\n"
                  "expect log [error] Player:Probe.Fail: unset object reference\n"
                  "call Player:Probe.Bump\n"),
              0)
        << out.str();
    EXPECT_EQ(player().count, 1);
}

TEST_F(ConsoleTest, ExpectComparesAndStopsTheScriptWithStatusOne) {
    EXPECT_EQ(run("expect get Player:Probe.count == 0\n"
                  "expect get Player:Probe.speed < 0.2\n"
                  "expect get Player:Probe.label != \"someone else\"\n"
                  "expect timescale == 1\n"
                  "call Player:Probe.Bump\n"
                  "expect get Player:Probe.count >= 2\n"
                  "call Player:Probe.Bump\n"),
              1);
    EXPECT_EQ(out.str(), "error: line 6: expected Player:Probe.count >= 2, got 1\n");
    EXPECT_EQ(player().count, 1);  // line 7 never ran
}

TEST_F(ConsoleTest, ExpectLogLooksOnlySinceThePreviousExpectLog) {
    EXPECT_EQ(run("call Player:Probe.Say one\n"
                  "expect log Say one\n"),
              1);  // the line is "say one": exact text only
    engine::debug_log("first");
    EXPECT_EQ(run("expect log first\n"
                  "expect log first\n"),
              1)
        << "a console sees only lines written while it runs";
    const std::string script =
        "call ProbeStatics.Up\n"
        "expect log nothing yet\n";
    EXPECT_EQ(run(script), 1);
    EXPECT_EQ(out.str(), "error: line 2: expected the log line \"nothing yet\"\n");

    out.str("");
    // Made before the lines are logged, and kept for all three checks, because a console sees only
    // what is written during its own life. run() would make a new one each time.
    engine::Console console(out, 0.1f);
    // One message with a line feed counts as two log lines, so beta can be matched by itself.
    engine::debug_log("alpha\nbeta");
    EXPECT_EQ(console.run_line("expect log beta", 1), 0);
    EXPECT_EQ(console.run_line("expect log alpha", 2), 1);  // consumed by line 1
    engine::log_warning("careful");
    EXPECT_EQ(console.run_line("expect log \"[warning] careful\"", 3), 0);
}

TEST_F(ConsoleTest, ABadLineAnywhereStopsTheScriptBeforeItStarts) {
    EXPECT_EQ(run("call Player:Probe.Bump\n"
                  "\n"
                  "# fine so far\n"
                  "stepp 3\n"),
              2);
    EXPECT_EQ(out.str(), "error: line 4: unknown command 'stepp'\n");
    EXPECT_EQ(player().count, 0);

    // Among these, 99999999999 is too large for a 32-bit integer, a single = is no comparison, and
    // step is a command that yields no value for expect to compare.
    const char* bad[] = {"step -1",
                         "step 1.5",
                         "skip -2",
                         "skip 3 4",
                         "step 1e12",
                         "run soon",
                         "expect get Player:Probe.count = 1",
                         "expect log",
                         "expect step 1 == 2",
                         "store get-int",
                         "store set-int K x",
                         "store set-int K 99999999999",
                         "store remove K",
                         "get",
                         "tree now",
                         "call"};
    for (const char* line : bad) EXPECT_EQ(run(line), 2) << line;
}

// A script saved with a UTF-8 byte-order mark runs as if it had none; the mark is no
// command anywhere else.
TEST_F(ConsoleTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
    // The mark is a literal of its own because a hex escape takes in every hex digit that follows:
    // joined to call, \xBF would swallow the c and the a.
    EXPECT_EQ(run("\xEF\xBB\xBF"
                  "call Player:Probe.Bump\n"),
              0)
        << out.str();
    EXPECT_EQ(player().count, 1);
    // On a later line the mark is simply part of the word, so the command is unknown and the
    // script is refused.
    EXPECT_EQ(run("call Player:Probe.Bump\n\xEF\xBB\xBF"
                  "step\n"),
              2);
    EXPECT_EQ(out.str(), "error: line 2: unknown command '\xEF\xBB\xBFstep'\n");
}

TEST_F(ConsoleTest, StepAndRunCountFramesOfTheFixedFrameTime) {
    // step alone is one frame, step 4 is four, and run 1 is ten frames of 0.1 s: 15 updates and
    // 1.5 s in all.
    EXPECT_EQ(run("step\nstep 4\nrun 1\n", 0.1f), 0);
    EXPECT_EQ(player().updates, 15);
    EXPECT_NEAR(rt().real_time(), 1.5, 1e-5);
    EXPECT_EQ(run("call Player:Probe.Later\nrun 0.4\nexpect get Player:Probe.count == 0\n"
                  "run 0.1\nexpect get Player:Probe.count == 1\n",
                  0.1f),
              0)
        << out.str();
}

// `skip` runs frames as `step` does, and tells the render step (a window) to leave them
// undrawn; the frames after it are drawn again.
TEST_F(ConsoleTest, SkipRunsFramesTheRenderStepIsToldToLeaveUndrawn) {
    int drawn = 0, hidden = 0;
    // Stands in for drawing and asks the console, at the moment of each frame, whether that frame
    // is to be left undrawn.
    rt().hooks().render = [&] { ++(engine::Console::skipping_frames() ? hidden : drawn); };
    EXPECT_EQ(run("step 2\nskip 5\nskip\nstep\n", 0.1f), 0) << out.str();
    // The hook holds references to this test's local counters, so it must be gone before they are.
    rt().hooks().render = nullptr;
    // Two steps, five skips, one skip and one step make 9 updates. The 5 + 1 skipped frames count
    // as hidden and the 2 + 1 stepped ones as drawn.
    EXPECT_EQ(player().updates, 9);
    EXPECT_EQ(hidden, 6);
    EXPECT_EQ(drawn, 3);
    EXPECT_FALSE(engine::Console::skipping_frames());
}

TEST_F(ConsoleTest, QuitEndsTheScriptAndTheGameQuittingEndsItWithItsCode) {
    EXPECT_EQ(run("call Player:Probe.Bump\nquit\ncall Player:Probe.Bump\n"), 0);
    EXPECT_EQ(player().count, 1);

    engine::Console console(out, 0.1f);
    // The check is asked while step is still running: it gives 7 once the third frame has updated,
    // so the other seven frames and the Bump after them never run.
    console.set_quit_check([this]() -> std::optional<int> {
        if (player().updates >= 3) return 7;
        return std::nullopt;
    });
    std::istringstream in("step 10\ncall Player:Probe.Bump\n");
    EXPECT_EQ(console.run_script(in), 7);
    EXPECT_EQ(player().updates, 3);
    EXPECT_EQ(player().count, 1);
}

TEST_F(ConsoleTest, StoreCommandsReadAndWriteTheStore) {
    // Text without quotes keeps its inner blanks, so Plain holds both spaces before the c. An
    // integer key that was never set reads as 0, without an error.
    EXPECT_EQ(run("store set-int Coins 40\n"
                  "store set-string Name \"Ridge Runner\"\n"
                  "store set-string Plain a b  c\n"
                  "store get-int Coins\n"
                  "store get-string Name\n"
                  "store get-int Missing\n"
                  "expect store get-string Plain == a b  c\n"),
              0)
        << out.str();
    EXPECT_EQ(out.str(),
              "value: store Coins = 40\n"
              "value: store Name = Ridge Runner\n"
              "value: store Missing = 0\n");
    EXPECT_EQ(engine::store().get_string("Name"), "Ridge Runner");
}

TEST_F(ConsoleTest, TreeAndClassesDescribeTheSceneAndTheRegistry) {
    player().set_enabled(false);
    EXPECT_EQ(run("tree\n"), 0);
    // Depth shows as two blanks a level, though each line still gives the full path. Inactive
    // objects are listed too, and a disabled component is marked.
    EXPECT_EQ(out.str(),
              "value: Player active=true tag=Player [Probe(disabled)]\n"
              "value: World active=true tag=Untagged []\n"
              "value:   World/Rock active=true tag=Untagged []\n"
              "value:   World/Sleeper active=false tag=Sleepy [LoudProbe]\n");
    EXPECT_EQ(run("classes\n"), 0);
    EXPECT_NE(out.str().find("value: class Probe\n"), std::string::npos);
    EXPECT_NE(out.str().find("value: class ProbeStatics\n"), std::string::npos);
}

TEST_F(ConsoleTest, PressClicksOnlyAButtonThatCanBeClicked) {
    load_scene_text(R"(
objects:
  - name: Player
    components:
      - Probe: {label: player}
  - name: Canvas
    components: [Canvas]
    children:
      - name: Go
        components:
          - Button:
              on_click:
                - {target: Player, call: Probe.Add, arg: "2"}
)");
    // Each press runs on_click once, and its argument, the text "2", is read as an integer for
    // Add: two presses make 4.
    EXPECT_EQ(run("press Canvas/Go\npress Canvas/Go\n"), 0) << out.str();
    EXPECT_EQ(player().count, 4);
    struct Case {
        const char* script;
        const char* error;
    };
    const Case refused[] = {
        {"set Canvas/Go:Button.interactable false\npress Canvas/Go\n",
         "error: line 2: the button at Canvas/Go is not interactable or disabled\n"},
        {"set Canvas/Go:Button.enabled false\npress Canvas/Go\n",
         "error: line 2: the button at Canvas/Go is not interactable or disabled\n"},
        {"press Canvas\n", "error: line 1: object 'Canvas' has no Button\n"},
    };
    for (const Case& c : refused) {
        // Loaded anew for each case, so that a button switched off by one script does not spoil
        // the next, and count starts from 0.
        load_scene_text(R"(
objects:
  - name: Player
    components: [Probe]
  - name: Canvas
    components: [Canvas]
    children:
      - name: Go
        components:
          - Button: {on_click: [{target: Player, call: Probe.Bump}]}
)");
        EXPECT_EQ(run(c.script), 2) << c.script;
        EXPECT_EQ(out.str(), c.error);
        EXPECT_EQ(player().count, 0);
    }
    // Only the parent is switched off here; the button below it counts as inactive all the same.
    // The last case changed nothing on the button, so this is the sole reason for the refusal.
    rt().find_path("Canvas")->set_active(false);
    EXPECT_EQ(run("press Canvas/Go\n"), 2);
    EXPECT_EQ(out.str(), "error: line 1: the button at Canvas/Go is inactive\n");
    EXPECT_EQ(player().count, 0);
}

TEST_F(ConsoleTest, AddedCommandsAndQueriesRunLikeBuiltIns) {
    engine::Console::add_command(
        "echo", [](const engine::Console::Args& args, std::ostream& o, int line) {
            // The exception type picks the status: ScriptError ends the script with 2,
            // ExpectationFailed with 1.
            if (args.empty()) throw engine::ScriptError("echo needs words");
            if (args[0] == "fail") throw engine::ExpectationFailed("told to fail");
            // args leaves out the command's own name and has the quotes removed: echo a "b c"
            // gives 2 words, the last being b c.
            o << "value: echo " << line << " " << args.size() << " " << args.back() << "\n";
        });
    // One query serves two uses: alone on a line it prints its value, and after expect that value
    // is compared. It is registered for the class, so each new console made by run() knows it.
    engine::Console::add_query("updates", [this](const engine::Console::Args& args, int) {
        if (!args.empty()) throw engine::ScriptError("updates takes no argument");
        return std::to_string(player().updates);
    });
    EXPECT_EQ(run("echo a \"b c\"\nstep 2\nupdates\nexpect updates == 2\n"), 0) << out.str();
    EXPECT_EQ(out.str(), "value: echo 1 2 b c\nvalue: updates = 2\n");
    EXPECT_EQ(run("echo\n"), 2);
    EXPECT_EQ(out.str(), "error: line 1: echo needs words\n");
    EXPECT_EQ(run("echo fail\n"), 1);
    // Words between the query's name and the operator are its arguments, so the query throws and
    // the status is 2, not the 1 of a failed comparison.
    EXPECT_EQ(run("expect updates 1 == 2\n"), 2);
    EXPECT_THROW(engine::Console::add_command("step", {}), std::invalid_argument);
}

}  // namespace
