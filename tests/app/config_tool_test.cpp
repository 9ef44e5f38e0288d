// ridgeline-config on inputs that are not documents: anything but a regular readable file is
// an error that names the input, and nothing is written.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/game_process.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kTool = RIDGELINE_BINARY_DIR "/tools/ridgeline-config";
const std::string kSettings = RIDGELINE_SOURCE_DIR "/content/config/settings.yaml";

TEST(ConfigTool, InputsThatAreNotRegularFilesAreErrors) {
    const fs::path dir = fs::temp_directory_path() / ("ridgeline-tool-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::ofstream(dir / "doc.xml") << "<Config><IDs AdmobBanner=\"a\"/></Config>";
    struct Case {
        std::string input;
        std::string error;  // "" when the input is fine
    } cases[] = {
        {(dir / "folder").string(), "a folder, not a file"},
        {(dir / "fifo").string(), "not a regular file"},  // would wait for a writer
        {"/dev/zero", "not a regular file"},              // would never end
        {(dir / "missing.xml").string(), "No such file or directory"},
        {(dir / "doc.xml").string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const std::string out = (dir / "out.xml").string();
        fs::remove(out);
        // Standard error joins standard output so that the message can be read.
        const testing_support::ProcessRun r =
            testing_support::run_process({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kTool,
                                          "encrypt", c.input, out, "--settings", kSettings});
        if (c.error.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_GT(fs::file_size(out), 0u);
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out, "ridgeline-config: cannot read " + c.input + ": " + c.error + "\n");
        EXPECT_FALSE(fs::exists(out));
        const testing_support::ProcessRun check = testing_support::run_process(
            {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kTool, "check", c.input});
        EXPECT_EQ(check.status, 1) << check.out;
    }
    fs::remove_all(dir);
}

}  // namespace
