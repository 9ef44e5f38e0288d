// The built `ridgeline` executable, run headless on console scripts: output lines, exit
// statuses, content checks before the start, the store across runs, the start-scene run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

// Each test starts the built game as a separate process and judges it by its exit status, its
// printed lines and the files it leaves. Most tests call the fixture's script(), which saves a
// script in the test's temporary folder and hands it to run_game(); that adds the demo content
// unless the test names its own. Two tests need their own environment variables and call
// run_process() directly. The data folder is the state runs share: using it again shows what
// lasts, naming another gives a fresh start. Status 1 means a failed expectation, 2 input that was
// refused or could not be carried out.
const std::string kBinary = RIDGELINE_BINARY_DIR "/app/ridgeline";
const std::string kSource = RIDGELINE_SOURCE_DIR;

using testing_support::has_line;
using testing_support::lines_of;
using GameRun = testing_support::ProcessRun;

/// Runs the executable with args on the console demo's own content (unless args name another
/// folder); stdin_file ("" for /dev/null) becomes its standard input.
GameRun run_game(const std::vector<std::string>& args, const std::string& stdin_file = "") {
    std::vector<std::string> all = args;
    bool has_content = false;
    // Only an argument that is exactly --content counts, so a test naming its own folder must pass
    // the flag and the path as two arguments.
    for (const auto& a : args) has_content = has_content || a == "--content";
    if (!has_content) {
        all.push_back("--content");
        all.push_back(kSource + "/tests/app/content");
    }
    return testing_support::run_ridgeline(all, stdin_file);
}

class AppTest : public ::testing::Test {
  protected:
    // A failed ASSERT here keeps the test body from running, so a missing binary shows up as its
    // path and not as a row of odd exit statuses.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBinary)) << kBinary;
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-app-XXXXXX").string();
        // mkdtemp replaces the Xs in the string's own buffer, so tmp can be taken from it only
        // after the call. Each test gets a folder of its own and cannot see another's files.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        tmp = tmpl;
        // The data folder is only named here, not made. A test that needs files in it before the
        // first run must create it itself.
        data = tmp + "/data";
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Writing the same name again replaces the file. The unnamed stream closes at the end of its
    // statement, so the text is on disk before the path goes to a new process.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = tmp + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    /// Runs a script text headless with the test's own data folder.
    GameRun script(const std::string& text, std::vector<std::string> extra = {}) {
        // Every call reuses script.rsc and the same data folder: the script is replaced, while the
        // store and the log carry over from one call to the next within a test.
        std::vector<std::string> args{"--headless", "--offline", "--data-dir",
                                      data,         "--script",  write("script.rsc", text)};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_game(args);
    }
    std::string tmp, data;
};

TEST_F(AppTest, TheDemoScriptPassesAndRunsTheSameEveryTime) {
    const std::string demo = kSource + "/tests/app/scripts/demo.rsc";
    const GameRun first =
        run_game({"--headless", "--offline", "--data-dir", data, "--script", demo});
    EXPECT_EQ(first.status, 0) << first.out;
    // This searches for the text anywhere, not just at the start of a line. A log line marked
    // [error] would not match, since a bracket follows the word there.
    EXPECT_EQ(first.out.find("error:"), std::string::npos) << first.out;
    for (const char* line :
         {"platform: scene Demo_Start", "platform: scene Demo_Next", "log: Tick 3",
          "value: @DemoDirector.Offset = [1, 2.5, -3]", "value: timescale = 0.5",
          "value: store DemoScore = 42", "value: class DemoDirector"})
        EXPECT_TRUE(has_line(first.out, line)) << line << "\n" << first.out;

    // The second run gets an unused data folder, because whatever the first one stored could
    // change what is printed. With equal starting points the whole output can be compared, not
    // just chosen lines.
    const GameRun again =
        run_game({"--headless", "--offline", "--data-dir", tmp + "/other", "--script", demo});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, first.out);
}

TEST_F(AppTest, AFailedExpectationEndsTheRunWithStatusOne) {
    const GameRun r = script(
        "scene Demo_Start\n"
        "step\n"
        "expect get @DemoDirector.Ticks == 5\n"
        "timescale\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(has_line(r.out, "error: line 3: expected @DemoDirector.Ticks == 5, got 0"))
        << r.out;
    // The timescale command prints a value line when it is reached, so it serves as a marker after
    // the failing third line: no such line means the script stopped there.
    EXPECT_EQ(r.out.find("value: timescale"), std::string::npos) << "ran past the failure";
}

TEST_F(AppTest, ABadScriptLineIsReportedBeforeAnythingRuns) {
    struct Case {
        const char* script;
        const char* error;
    };
    // Every case has a good scene command ahead of the bad line. As no scene line may be printed,
    // the cases show that the whole script is read before its first command runs.
    const Case cases[] = {
        {"scene Demo_Start\nstep\nfly away\n", "error: line 3: unknown command 'fly'"},
        {"scene Demo_Start\ncall @DemoDirector.Say \"open\n", "error: line 2: unclosed quote"},
        {"scene Demo_Start\nstep many\n", "error: line 2: step needs a whole number"},
    };
    for (const Case& c : cases) {
        const GameRun r = script(c.script);
        EXPECT_EQ(r.status, 2) << c.script;
        // rfind with position 0 can match only at the very start, so this is a starts-with test:
        // the error must be the first output, but more text may follow it.
        EXPECT_EQ(r.out.rfind(c.error, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("platform: scene"), std::string::npos) << r.out;
    }
}

TEST_F(AppTest, CommandsThatCannotBeCarriedOutAreErrors) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"scene Nowhere\n", "error: line 1: no scene named 'Nowhere' in the build list"},
        {"scene 7\n", "error: line 1: no scene with build index 7"},
        {"scene 0\ncall @DemoDirector.Jump\n",
         "error: line 2: DemoDirector has no operation 'Jump'"},
        {"scene 0\ncall @DemoDirector.AddTicks lots\n",
         "error: line 2: DemoDirector.AddTicks takes an integer, got 'lots'"},
        {"scene 0\nget @DemoListener.Label\n",
         "error: line 2: 2 components of class DemoListener in the scene"},
        {"scene 0\nset Canvas/Panel/Go:Button.interactable false\npress Canvas/Panel/Go\n",
         "error: line 3: the button at Canvas/Panel/Go is not interactable"},
        {"scene 0\npress Canvas/Banner\n", "error: line 2: object 'Canvas/Banner' has no Button"},
    };
    for (const Case& c : cases) {
        const GameRun r = script(c.script);
        EXPECT_EQ(r.status, 2) << c.script << r.out;
        bool found = false;
        // The error may be on any line here, because the commands before it have already run and
        // may have printed something.
        for (auto& l : lines_of(r.out)) found = found || l.rfind(c.error, 0) == 0;
        EXPECT_TRUE(found) << c.error << "\n" << r.out;
    }
}

TEST_F(AppTest, ABrokenContentFileStopsTheGameBeforeItStarts) {
    struct Case {
        const char* from;
        const char* to;
        const char* error;
        // Cases that break the start scene leave this out; the last three name another file,
        // relative to the content folder.
        const char* file = "scenes/demo_start.yaml";
    };
    // Each breaks one line of a copy of the demo content.
    const Case cases[] = {
        {"      - DemoListener: {Label: director}", "      - DemoLisener: {Label: director}",
         "error: content/scenes/demo_start.yaml:17: unknown component class 'DemoLisener'"},
        {"          MaxTicks: 3", "          MaxTick: 3",
         "error: content/scenes/demo_start.yaml:9: unknown field 'MaxTick' of DemoDirector"},
        {"          Banner: Canvas/Banner", "          Banner: Canvas/Flag",
         "error: content/scenes/demo_start.yaml:12: no object at path 'Canvas/Flag'"},
        {"          MaxTicks: 3", "          MaxTicks: [3",
         "error: content/scenes/demo_start.yaml:"},
        {"  - Demo_Next: scenes/demo_next.yaml", "  - Demo_Next: scenes/nosuch.yaml",
         "error: content/build.yaml:4: scene 'Demo_Next': cannot read scenes/nosuch.yaml: No such "
         "file or directory",
         "build.yaml"},
        {"app_name: Ridgeline", "app_nam: Ridgeline",
         "error: content/config/settings.yaml:2: no app_name", "config/settings.yaml"},
        {"app_name: Ridgeline", "app_name: Ridgeline\napp_name: Again",
         "error: content/config/settings.yaml:4: duplicate key 'app_name' (first at line 3)",
         "config/settings.yaml"},
    };
    for (const Case& c : cases) {
        const std::string content = tmp + "/content";
        // The previous case's copy must go first: it holds that case's broken line, and fs::copy
        // without an overwrite option fails on files that already exist.
        fs::remove_all(content);
        fs::copy(kSource + "/tests/app/content", content, fs::copy_options::recursive);
        const std::string scene = content + "/" + c.file;
        std::ifstream in(scene);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        const size_t at = text.find(c.from);
        // Only the first match is replaced. If the demo content has changed and the line is gone,
        // the test stops here and does not run on unbroken content.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        std::ofstream(scene) << text;

        const GameRun r = script("scene Demo_Start\n", {"--content", content});
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_EQ(r.out.rfind(c.error, 0), 0u) << r.out;
        EXPECT_EQ(r.out.find("platform: scene"), std::string::npos) << r.out;
        // One line in all: the first problem ends the check, with no follow-up errors and no log
        // output.
        EXPECT_EQ(lines_of(r.out).size(), 1u) << r.out;
    }
}

TEST_F(AppTest, TheStoreAndTheLogFileLastAcrossRuns) {
    GameRun r = script("store set-int Coins 41\nstore set-string Name \"Ridge Runner\"\n");
    ASSERT_EQ(r.status, 0) << r.out;
    // This is a new process on the same data folder, so the values can only come from what the
    // first run saved. It also makes the first visit to Demo_Next, which the third run raises to
    // 2.
    r = script(
        "expect store get-int Coins == 41\n"
        "expect store get-string Name == \"Ridge Runner\"\n"
        "scene Demo_Next\nstep\n"
        "expect store get-int DemoVisits == 1\n");
    EXPECT_EQ(r.status, 0) << r.out;
    r = script("scene Demo_Next\nstep\nexpect get @DemoArrival.Visits == 2\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(data + "/store.sqlite"));

    // The first 21 characters of a log line are taken as its time stamp and cut off. The size test
    // comes first because substr throws when its start lies beyond the end of a short line.
    std::ifstream log(data + "/ridgeline.log");
    int arrivals = 0;
    for (std::string l; std::getline(log, l);)
        if (l.size() > 21 && l.substr(21) == "Arrived at Demo_Next") ++arrivals;
    // Only the second and third runs load Demo_Next, one arrival each, so a count of 2 shows that
    // the later run added to the log and did not replace it.
    EXPECT_EQ(arrivals, 2);
}

TEST_F(AppTest, EveryRunOfTheLogFileStartsWithTheVersionLine) {
    const GameRun v = run_game({"--version"});
    ASSERT_EQ(v.status, 0) << v.out;
    ASSERT_EQ(lines_of(v.out).size(), 1u) << v.out;
    const std::string version = lines_of(v.out).front();
    // regex_match must cover the whole line. It takes "ridgeline 1.2.3 (commit 0ab1-dirty)" and
    // "(commit unknown)", but not "unknown-dirty".
    EXPECT_TRUE(std::regex_match(
        version, std::regex(R"(ridgeline \d+\.\d+\.\d+ \(commit ([0-9a-f]+(-dirty)?|unknown)\))")))
        << version;

    for (int run = 0; run < 2; ++run) ASSERT_EQ(script("scene Demo_Next\nstep\n").status, 0);
    std::ifstream log(data + "/ridgeline.log");
    std::vector<std::string> texts;  // the lines without their time stamps
    // Lines too short to hold a stamp are kept whole, so texts has one entry for each line of the
    // file, in the same order.
    for (std::string l; std::getline(log, l);) texts.push_back(l.size() > 21 ? l.substr(21) : l);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), version);
    // The search starts after the first entry, which is already known to be the version line, so
    // it finds the one that opens the second run. That splits the log in two, and each part must
    // hold its own arrival.
    const auto second = std::find(texts.begin() + 1, texts.end(), version);
    ASSERT_NE(second, texts.end());
    EXPECT_NE(std::find(texts.begin(), second, "Arrived at Demo_Next"), second);
    EXPECT_NE(std::find(second, texts.end(), "Arrived at Demo_Next"), texts.end());
}

TEST_F(AppTest, WithoutAWritableHomeTheGamePlaysOnAndSaysSoOnce) {
    // A home that is a file: no data folder can be made in it, whoever runs the test.
    const std::string home = write("home", "");
    // script() will not do here: it passes --data-dir, and this test needs the game to work out
    // the folder from HOME.
    const GameRun r =
        testing_support::run_process({kBinary, "--headless", "--offline", "--content",
                                      kSource + "/tests/app/content", "--script",
                                      write("s.rsc",
                                            "store set-int Coins 3\nscene Demo_Next\nstep\n"
                                            "expect store get-int Coins == 3\n")},
                                     "", {"HOME=" + home, "XDG_DATA_HOME="});
    EXPECT_EQ(r.status, 0) << r.out;
    std::vector<std::string> complaints;
    // Warnings and errors are gathered together, so the count of one also rules out a later
    // complaint when the script writes to the store.
    for (const std::string& l : lines_of(r.out))
        if (l.rfind("log: [warning]", 0) == 0 || l.rfind("log: [error]", 0) == 0)
            complaints.push_back(l);
    ASSERT_EQ(complaints.size(), 1u) << r.out;
    // The comparison ends at the opening bracket, which leaves the wording of the reason after it
    // free.
    EXPECT_EQ(complaints.front().rfind("log: [warning] cannot create the data folder " + home +
                                           "/.local/share/ridgeline (",
                                       0),
              0u)
        << complaints.front();
    EXPECT_NE(complaints.front().find("kept in memory for this run only"), std::string::npos);
}

TEST_F(AppTest, TheCheckedContentIsCachedForTheNextLaunchAndADamagedCacheIsRebuilt) {
    const std::string cache = tmp + "/cache";
    const auto launch = [&] {
        return testing_support::run_process(
            {kBinary, "--headless", "--offline", "--content", kSource + "/tests/app/content",
             "--data-dir", data, "--script", write("s.rsc", "scene Demo_Start\nstep 3\n")},
            "", {"XDG_CACHE_HOME=" + cache});
    };
    const auto entries = [&] {
        std::vector<fs::path> v;
        // Iterating over a folder that does not exist throws, so a cache not yet made counts as
        // empty.
        if (fs::exists(cache))
            for (auto& f : fs::recursive_directory_iterator(cache))
                if (f.is_regular_file()) v.push_back(f.path());
        return v;
    };
    const auto checked_entries = [&] {
        int n = 0;
        for (const fs::path& f : entries()) {
            std::ifstream in(f, std::ios::binary);
            // The zeros matter for a file shorter than four bytes: the rest of the buffer stays
            // zero and cannot match the mark.
            char magic[4] = {};
            in.read(magic, 4);
            n += f.extension() == ".checked" && std::string(magic, 4) == "RLCC";
        }
        return n;
    };
    const GameRun first = launch();
    ASSERT_EQ(first.status, 0) << first.out;
    ASSERT_EQ(checked_entries(), 1) << "no record of the check in " << cache << "/ridgeline";
    EXPECT_TRUE(fs::is_directory(cache + "/ridgeline/content"));
    const GameRun second = launch();
    EXPECT_EQ(second.status, 0) << second.out;
    EXPECT_EQ(second.out, first.out);
    // The files keep their names and the .checked ending but lose the RLCC mark, so
    // checked_entries() would now give 0. Finding 1 after the next launch therefore proves that
    // the record was written anew.
    for (const fs::path& f : entries()) std::ofstream(f, std::ios::trunc) << "junk";
    const GameRun damaged = launch();
    EXPECT_EQ(damaged.status, 0) << damaged.out;
    EXPECT_EQ(damaged.out, first.out);
    EXPECT_EQ(checked_entries(), 1) << "the record of the check was not written again";
}

// A full log file is turned over at the start of the next run, not appended to for ever.
TEST_F(AppTest, AFullLogFileIsTurnedOver) {
    // No run has made the data folder yet, and the stream below would not create it.
    fs::create_directories(data);
    // 2 << 20 is 2 * 1048576 = 2097152 bytes, written as one long line.
    const std::string old_log(2 << 20, 'o');
    std::ofstream(data + "/ridgeline.log") << old_log;
    const GameRun r = script("scene Demo_Next\nstep\n");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_LT(fs::file_size(data + "/ridgeline.log"), 4096u);
    // The exact size shows that the old log was moved aside whole, with nothing of the new run
    // added to it.
    EXPECT_EQ(fs::file_size(data + "/ridgeline.log.1"), old_log.size());
    std::ifstream log(data + "/ridgeline.log");
    int arrivals = 0;
    for (std::string l; std::getline(log, l);)
        if (l.size() > 21 && l.substr(21) == "Arrived at Demo_Next") ++arrivals;
    EXPECT_EQ(arrivals, 1);
}

TEST_F(AppTest, WithoutAScriptTheStartSceneRunsUntilTheGameQuits) {
    const GameRun headless = run_game({"--headless", "--offline", "--data-dir", data});
    EXPECT_EQ(headless.status, 0) << headless.out;
    const std::vector<std::string> want{"log: Demo director created",
                                        "platform: scene Demo_Start",
                                        "log: Hello from the demo",
                                        "log: Warm-up done",
                                        "log: Tick 1",
                                        "log: Tick 2",
                                        "log: Tick 3",
                                        "log: Counting done",
                                        "log: Leaving for Demo_Next",
                                        "platform: scene Demo_Next",
                                        "log: Arrived at Demo_Next",
                                        "log: Visits: 1",
                                        "log: Demo finished",
                                        "platform: quit 0"};
    // The full list is compared, so an extra, missing or reordered line fails. "Visits: 1" relies
    // on the data folder being new, so no run may come before this one in the test.
    EXPECT_EQ(lines_of(headless.out), want);

    // Without a display a plain start says so and plays level 0 of the game by itself.
    const char* display = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once the variable
    // is unset.
    const std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Naming the content folder keeps run_game() from adding the demo, so this run plays the
    // game's real content.
    const GameRun plain =
        run_game({"--offline", "--data-dir", data, "--content", kSource + "/content"});
    if (display) setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(plain.status, 0) << plain.out;
    const auto out = lines_of(plain.out);
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.front().find("No display"), std::string::npos) << out.front();
    EXPECT_TRUE(has_line(plain.out, "autoplay: summary 1/1 won on Medium")) << plain.out;
}

TEST_F(AppTest, ScriptsCanComeFromStandardInput) {
    // Scene 1 is picked by its build index, and the visit count shows that it is Demo_Next. The
    // dash given to --script makes the game read this file as its standard input.
    const std::string in =
        write("in.rsc", "scene 1\nstep\nexpect get @DemoArrival.Visits == 1\ntimescale\n");
    const GameRun r =
        run_game({"--headless", "--offline", "--data-dir", data, "--script", "-"}, in);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(has_line(r.out, "value: timescale = 1"));
}

TEST_F(AppTest, BadOptionsAreRefusedWithStatusTwo) {
    // Only the first list spells out its type; the others take theirs from it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--headless", "--dt", "0"},
          {"--headless", "--dt", "fast"},
          {"--headless", "--platform", "console"},
          {"--headless", "--bogus"},
          {"--headless", "--script", "/nonexistent/script.rsc"},
          {"--headless", "--seed", "x"}}) {
        std::vector<std::string> a = args;
        // The test's own data folder is added to every case, so a run that wrongly accepted its
        // options would still not write to the user's folder.
        a.insert(a.end(), {"--data-dir", data});
        const GameRun r = run_game(a);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.out.rfind("error: ", 0), 0u) << r.out;
    }
    // Asking for help is the contrast: it is a valid request and ends with status 0.
    EXPECT_EQ(run_game({"--help"}).status, 0);
}

}  // namespace
