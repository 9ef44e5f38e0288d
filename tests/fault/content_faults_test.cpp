// Hostile content: each fault is refused before anything runs, with file:line, by the check
// the game makes at start-up (validate_content) and by the load itself.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
               ("ridgeline-content-" +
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
        std::string scene;     // content/scenes/s.yaml
        std::string templ;     // content/templates/t.yaml, when not empty
        std::string expected;  // the start of the message
        std::string detail;    // a part of it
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        put("build.yaml", "scenes:\n  - S: scenes/s.yaml\n");
        put("scenes/s.yaml", c.scene);
        if (!c.templ.empty()) put("templates/t.yaml", c.templ);
        const std::string why = refusal();
        EXPECT_EQ(why.rfind(c.expected, 0), 0u) << why;
        EXPECT_NE(why.find(c.detail), std::string::npos) << why;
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

TEST_F(ContentFaults, AMissingSceneFileIsNamed) {
    allow_error_lines("no scene named 'Elsewhere' in the build list");
    put("build.yaml", "scenes:\n  - S: scenes/s.yaml\n  - Gone: scenes/gone.yaml\n");
    put("scenes/s.yaml", "objects: []\n");
    const std::string why = refusal();
    EXPECT_EQ(why.rfind("content/scenes/gone.yaml:", 0), 0u) << why;
    EXPECT_NE(why.find("cannot read file"), std::string::npos) << why;
    // A scene that is not in the build list at all is an error line, and nothing loads.
    engine::LogCapture errors;
    rt().load_scene_now("Elsewhere");
    EXPECT_TRUE(
        errors.contains(engine::LogLevel::Error, "no scene named 'Elsewhere' in the build list"))
        << (errors.lines().empty() ? "" : errors.lines().front());
    EXPECT_TRUE(rt().roots().empty());
}

}  // namespace
