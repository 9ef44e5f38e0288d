// Hostile content: each fault is refused before anything runs, with file:line, by the check
// the game makes at start-up (validate_content) and by the load itself.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/errors.hpp"
#include "engine/core/runtime.hpp"
#include "tests/support/runtime_fixture.hpp"

namespace {

namespace fs = std::filesystem;

class ContentFaults : public testing_support::RuntimeFixture {
  protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        dir_ = fs::temp_directory_path() /
               ("ridgeline-content-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "scenes");
        fs::create_directories(dir_ / "templates");
    }
    void TearDown() override {
        fs::remove_all(dir_);
        RuntimeFixture::TearDown();
    }
    void put(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
    /// The message validate_content refuses the content with ("" when it accepts it).
    std::string refusal() {
        try {
            rt().set_content_dir(dir_.string());
            rt().validate_content();
        } catch (const engine::ContentError& e) {
            return e.what();
        }
        return "";
    }
    fs::path dir_;
};

TEST_F(ContentFaults, EachFaultNamesItsFileAndLine) {
    struct Case {
        const char* what;
        std::string scene;         // content/scenes/s.yaml
        std::string templ;         // content/templates/t.yaml, when not empty
        std::string expected;      // the start of the message
        std::string detail;        // a part of it
        bool load_refuses = true;  // false: the scene loads, the fault is in what play copies
    };
    const std::vector<Case> cases = {
        {"a missing template", "objects:\n  - name: A\n  - template: nosuch\n", "",
         "content/scenes/s.yaml:3: ", "no template named 'nosuch'"},
        {"a missing template inside a template", "objects:\n  - template: t\n",
         "name: T\nchildren:\n  - template: gone\n",
         "content/templates/t.yaml:3: ", "no template named 'gone'"},
        {"a reference to a missing object",
         "objects:\n  - name: Panel\n    components:\n      - ShowLoadingPanel:\n"
         "          Spinner: Panel/NoSuchChild\n",
         "", "content/scenes/s.yaml:5: ", "no object at path 'Panel/NoSuchChild'"},
        {"a field of the wrong type",
         "objects:\n  - name: Spin\n    components:\n      - SpinnerScript: {time: [1, 2]}\n", "",
         "content/scenes/s.yaml:4: ", ""},
        {"an object key of the wrong type", "objects:\n  - name: A\n    layer: five\n", "",
         "content/scenes/s.yaml:3: ", ""},
        {"an unknown component class", "objects:\n  - name: A\n    components: [NoSuchClass]\n", "",
         "content/scenes/s.yaml:3: ", "unknown component class 'NoSuchClass'"},
        // Found by fuzzing: the start-up check let an unknown top-level key through, and the
        // load then refused the scene the check had passed.
        {"an unknown scene key", "objects: []\nobjectz: []\n", "",
         "content/scenes/s.yaml:2: ", "unknown scene key 'objectz'"},
        {"templates that are not a map", "templates: [1]\nobjects: []\n", "",
         "content/scenes/s.yaml:1: ", "templates must be a map"},
        {"a template that contains itself", "objects:\n  - template: t\n",
         "name: T\nchildren:\n  - template: t\n",
         "content/templates/t.yaml:3: ", "template 't' contains itself (t -> t)"},
        {"a template that contains itself through another", "objects:\n  - template: t\n",
         "name: T\nchildren:\n  - name: Inner\n    children:\n      - template: u\n",
         "content/templates/u.yaml:2: ", "template 't' contains itself (t -> u -> t)"},
        {"a scene template that contains itself",
         "templates:\n  mark:\n    name: M\n    children: [{template: mark}]\n"
         "objects:\n  - template: mark\n",
         "", "content/scenes/s.yaml:4: ", "template 'mark' contains itself (mark -> mark)"},
        // Templates copied only during play (an effect on a hit) are built by the check too.
        {"a template used only in play, with an unknown class", "objects: []\n",
         "name: Blood\ncomponents: [SpriteRendrer]\n",
         "content/templates/t.yaml:2: ", "unknown component class 'SpriteRendrer'", false},
        {"a template used only in play that contains itself", "objects: []\n",
         "name: Blood\nchildren:\n  - template: t\n",
         "content/templates/t.yaml:3: ", "template 't' contains itself (t -> t)", false},
        {"a scene template used only in play, with a bad field",
         "templates:\n  fx: {name: Fx, components: [{SpinnerScript: {time: [1]}}]}\nobjects: []\n",
         "", "content/scenes/s.yaml:2: ", "", false},
        {"a duplicate key", "objects:\n  - name: A\n    name: B\n", "",
         "content/scenes/s.yaml:3: ", "duplicate key 'name'"},
        {"nesting too deep", "objects:\n  - " + std::string(100000, '[') + "\n", "",
         "content/scenes/s.yaml:2: ", "nested deeper than"},
        {"a self-referring alias", "objects: [&n {name: A, children: [*n]}]\n", "",
         "content/scenes/s.yaml:1: ", "alias '*n' refers to a node that contains it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put("build.yaml", "scenes:\n  - S: scenes/s.yaml\n");
        put("scenes/s.yaml", c.scene);
        if (!c.templ.empty()) put("templates/t.yaml", c.templ);
        put("templates/u.yaml", "name: U\nchildren: [{template: t}]\n");
        const std::string why = refusal();
        EXPECT_EQ(why.rfind(c.expected, 0), 0u) << why;
        EXPECT_NE(why.find(c.detail), std::string::npos) << why;
        EXPECT_TRUE(rt().roots().empty());
        if (!c.load_refuses) continue;
        // The load refuses it the same way, and leaves no object behind.
        try {
            rt().load_scene_now("S");
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& e) {
            EXPECT_EQ(std::string(e.what()), why);
        }
        EXPECT_TRUE(rt().roots().empty());
    }
}

// A copy made during play of a template that contains itself is refused, not a stack overflow,
// and leaves nothing behind.
TEST_F(ContentFaults, ACopyOfATemplateThatContainsItselfIsRefused) {
    put("build.yaml", "scenes:\n  - S: scenes/s.yaml\n");
    put("scenes/s.yaml", "objects:\n  - name: Holder\n");
    put("templates/t.yaml",
        "name: Blood\nchildren:\n  - name: Drop\n    children: [{template: t}]\n");
    rt().set_content_dir(dir_.string());
    rt().load_scene_now("S");
    try {
        rt().instantiate(engine::TemplateRef{"t"}, {}, {}, rt().find_path("Holder"));
        ADD_FAILURE() << "copied";
    } catch (const engine::ContentError& e) {
        EXPECT_STREQ(e.what(), "content/templates/t.yaml:4: template 't' contains itself (t -> t)");
    }
    ASSERT_EQ(rt().all_objects().size(), 1u);
    EXPECT_TRUE(rt().find_path("Holder")->children().empty());
}

// A scene or template file that is not a regular file is refused at the line naming it, at
// once: a FIFO would block the check for ever and a link to /dev/zero would fill the memory.
TEST_F(ContentFaults, OnlyRegularFilesAreRead) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make_scene, make_template;
        std::string expected;
    };
    const auto fifo = [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); };
    const auto zero = [](const fs::path& p) { fs::create_symlink("/dev/zero", p); };
    const auto uses_t = [this](const fs::path& p) {
        put(p.lexically_relative(dir_).string(), "objects:\n  - template: t\n");
    };
    const auto plain = [this](const fs::path& p) {
        put(p.lexically_relative(dir_).string(), "name: T\n");
    };
    const std::vector<Case> cases = {
        {"a FIFO as a scene", fifo, plain,
         "content/build.yaml:3: scene 'S': cannot read scenes/s.yaml: not a regular file"},
        {"a link to /dev/zero as a scene", zero, plain,
         "content/build.yaml:3: scene 'S': cannot read scenes/s.yaml: not a regular file"},
        {"a FIFO as a template", uses_t, fifo,
         "content/scenes/s.yaml:2: template 't': cannot read templates/t.yaml: not a regular file"},
        {"a missing scene", [](const fs::path&) {}, plain,
         "content/build.yaml:3: scene 'S': cannot read scenes/s.yaml: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put("build.yaml", "scenes:\n  - First: scenes/first.yaml\n  - S: scenes/s.yaml\n");
        put("scenes/first.yaml", "objects: []\n");
        c.make_scene(dir_ / "scenes/s.yaml");
        c.make_template(dir_ / "templates/t.yaml");
        EXPECT_EQ(refusal(), c.expected);
    }
}

TEST_F(ContentFaults, AMissingSceneFileIsNamedAtItsBuildEntry) {
    allow_error_lines("no scene named 'Elsewhere' in the build list");
    put("build.yaml", "scenes:\n  - S: scenes/s.yaml\n  - Gone: scenes/gone.yaml\n");
    put("scenes/s.yaml", "objects: []\n");
    EXPECT_EQ(refusal(),
              "content/build.yaml:3: scene 'Gone': cannot read scenes/gone.yaml: No such file or "
              "directory");
    // A scene that is not in the build list at all is an error line, and nothing loads.
    engine::LogCapture errors;
    rt().load_scene_now("Elsewhere");
    EXPECT_TRUE(
        errors.contains(engine::LogLevel::Error, "no scene named 'Elsewhere' in the build list"))
        << (errors.lines().empty() ? "" : errors.lines().front());
    EXPECT_TRUE(rt().roots().empty());
}

}  // namespace
