// Where the executables find their content: beside themselves when installed, the source tree's
// only while they sit in their build folder, never the source tree from anywhere else.
#include "app/install/install_layout.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class InstallLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-layout-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        for (const char* f : {"prefix/games/ridgeline", "prefix/share/ridgeline/build.yaml",
                              "build/app/ridgeline", "build-other/ridgeline", "elsewhere/ridgeline",
                              "bare/games/ridgeline", "src/content/build.yaml"}) {
            fs::create_directories((root / f).parent_path());
            std::ofstream(root / f) << "\n";
        }
        // An installed tree whose content folder has no build list is no content folder.
        fs::create_directories(root / "bare/share/ridgeline/scenes");
    }
    void TearDown() override { fs::remove_all(root); }

    app::ContentSearch search(const std::string& exe, bool may_use_sources = true) const {
        return {(root / exe).string(), "../share/ridgeline",
                may_use_sources ? (root / "build").string() : "", (root / "src/content").string()};
    }
    fs::path root;
};

TEST_F(InstallLayoutTest, FindsTheContentBesideTheExecutableElseTheSourcesFromTheBuildFolder) {
    struct Case {
        const char* exe;
        bool may_use_sources;
        const char* expected;  // relative to the fixture's root, "" for none
    } cases[] = {
        {"prefix/games/ridgeline", true, "prefix/share/ridgeline"},
        {"prefix/games/ridgeline", false, "prefix/share/ridgeline"},
        {"build/app/ridgeline", true, "src/content"},
        {"build/app/ridgeline", false, ""},
        // A copy outside the build folder never runs on the source tree, even when the folder's
        // name only starts like the build folder's.
        {"elsewhere/ridgeline", true, ""},
        {"build-other/ridgeline", true, ""},
        {"bare/games/ridgeline", true, ""},
    };
    for (const Case& c : cases) {
        const std::string found = app::find_content_dir(search(c.exe, c.may_use_sources));
        EXPECT_EQ(found, *c.expected ? (root / c.expected).string() : "")
            << c.exe << (c.may_use_sources ? "" : " (no sources)");
    }
}

TEST_F(InstallLayoutTest, TheErrorNamesEveryFolderLookedIn) {
    EXPECT_EQ(app::searched_folders(search("elsewhere/ridgeline")),
              (root / "elsewhere/../share/ridgeline").lexically_normal().string());
    EXPECT_EQ(
        app::searched_folders(search("build/app/ridgeline")),
        (root / "build/share/ridgeline").string() + ", then " + (root / "src/content").string());
}

}  // namespace
