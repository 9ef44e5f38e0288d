// Reading content files: YAML into Data, with every refusal at file:line, and only regular files
// of a bounded size read at all.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/data.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/file_read.hpp"

namespace {

namespace fs = std::filesystem;

// Turns YAML text and files into engine::Data and compares either the tree that comes back or the
// exact message of the refusal. Text cases go through refusal(), which returns the message of the
// ContentError, or an empty string when the text parsed, so a case that is wrongly accepted shows
// up as a mismatch. The file cases build real files, links, a folder and a FIFO in a folder of
// their own and read them by way of read_regular_file and parse_file.
std::string refusal(const std::string& text) {
    try {
        (void)engine::Data::parse_text(text, "f.yaml");
    } catch (const engine::ContentError& e) {
        return e.what();
    }
    return "";
}

// Nine levels of ten aliases each: a few hundred bytes that name 10^9 scalars.
std::string alias_bomb() {
    std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level <= 9; ++level) {
        const std::string prev = "*a" + std::to_string(level - 1);
        text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        for (int i = 0; i < 10; ++i) text += (i ? ", " : "") + prev;
        text += "]\n";
    }
    return text;
}

TEST(DataParse, HostileYamlIsRefusedAtItsLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string expected;  // the whole message, or its start when it ends in "..."
    };
    const std::vector<Case> cases = {
        {"an anchor that holds an alias of itself", "objects: [&n {name: A, children: [*n]}]\n",
         "f.yaml:1: alias '*n' refers to a node that contains it"},
        {"a self-referring console value", "&a [*a]",
         "f.yaml:1: alias '*a' refers to a node that contains it"},
        {"an alias bomb", alias_bomb(),
         "f.yaml:5: anchors and aliases expand the file past 100000 copied nodes"},
        {"a duplicate key", "name: A\ntag: UI\nname: B\n",
         "f.yaml:3: duplicate key 'name' (first at line 1)"},
        {"a duplicate key in a flow map", "objects:\n  - {name: A, name: B}\n",
         "f.yaml:2: duplicate key 'name' (first at line 2)"},
        {"nesting far too deep", std::string(100000, '['),
         "f.yaml:1: nested deeper than 200 levels"},
        {"nesting by indentation",
         [] {
             std::string t;
             for (int i = 0; i < 300; ++i) t += std::string(static_cast<size_t>(i), ' ') + "k:\n";
             return t;
         }(),
         "f.yaml:201: nested deeper than 200 levels"},
        {"a list as a key", "? [a, b]\n: c\n", "f.yaml:1: map keys must be plain"},
        {"an unknown alias", "a: *nowhere\n", "f.yaml:1: ..."},
    };
    for (const Case& c : cases) {
        // An expected text ending in "..." is cut by three characters and must match at position
        // 0, so the unknown alias pins only "f.yaml:1: " and not the wording after it.
        SCOPED_TRACE(c.what);
        const std::string why = refusal(c.text);
        if (c.expected.size() > 3 && c.expected.substr(c.expected.size() - 3) == "...")
            EXPECT_EQ(why.rfind(c.expected.substr(0, c.expected.size() - 3), 0), 0u) << why;
        else
            EXPECT_EQ(why, c.expected);
    }
}

TEST(DataParse, AnAliasIsACopyOfItsAnchorAtTheAliasLine) {
    const engine::Data d = engine::Data::parse_text(
        "base: &b {name: Deer, tag: Enemy}\nlist:\n  - *b\n  - *b\n", "f.yaml");
    const engine::Data* list = d.find("list");
    ASSERT_TRUE(list && list->is_list());
    ASSERT_EQ(list->items.size(), 2u);
    for (const engine::Data& item : list->items) {
        ASSERT_TRUE(item.is_map());
        ASSERT_NE(item.find("tag"), nullptr);
        EXPECT_EQ(item.find("tag")->scalar, "Enemy");
    }
    EXPECT_EQ(list->items[0].line, 3);
    EXPECT_EQ(list->items[1].line, 4);
    // Plain documents read as before: keys in file order, nulls, an empty text.
    const engine::Data m = engine::Data::parse_text("b: 1\na: ~\nc: ''\n", "f.yaml");
    // The keys come back as b, a, c, which sorting would have changed. A bare ~ is a null, while
    // quoted '' is a scalar that happens to be empty.
    ASSERT_EQ(m.entries.size(), 3u);
    EXPECT_EQ(m.entries[0].first, "b");
    EXPECT_TRUE(m.entries[1].second.is_null());
    EXPECT_TRUE(m.entries[2].second.is_scalar());
    EXPECT_TRUE(engine::Data::parse_text("", "f.yaml").is_null());
}

class FileReads : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("ridgeline-reads-" + std::to_string(::getpid()));
        // The process id in the name keeps parallel runs apart; a folder left by a killed run
        // whose id came round again is emptied first, or mkfifo would fail on the existing name.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(FileReads, OnlyRegularFilesOfABoundedSizeAreRead) {
    ASSERT_EQ(::mkfifo(path("fifo.yaml").c_str(), 0600), 0);
    // Links are followed before the kind is judged: this one leads to a device and is refused,
    // while link.yaml leads to a regular file and reads.
    fs::create_symlink("/dev/zero", path("zero.yaml"));
    fs::create_directory(path("folder.yaml"));
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(path("big.yaml")) << std::string(2000, 'x');
    std::ofstream(path("ok.yaml")) << "a: 1\n";
    fs::create_symlink(path("ok.yaml"), path("link.yaml"));
    struct Case {
        const char* name;
        std::string error;  // "" when the file reads
    } cases[] = {
        {"fifo.yaml", "not a regular file"},  // would block until a writer came
        {"zero.yaml", "not a regular file"},  // would never end
        {"folder.yaml", "a folder, not a file"},
        {"big.yaml", "larger than 1024 bytes"},
        {"gone.yaml", "No such file or directory"},
        {"ok.yaml", ""},
        {"link.yaml", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::FileRead r = engine::read_regular_file(path(c.name), 1024);
        EXPECT_EQ(r.ok, c.error.empty());
        EXPECT_EQ(r.error, c.error);
        if (r.ok) {
            EXPECT_EQ(r.bytes, "a: 1\n");
        }
    }
    // A content file is refused with the reason, at its name.
    try {
        (void)engine::Data::parse_file(path("fifo.yaml"), "content/scenes/s.yaml");
        ADD_FAILURE() << "read a FIFO";
    } catch (const engine::ContentError& e) {
        EXPECT_STREQ(e.what(), "content/scenes/s.yaml:0: cannot read file: not a regular file");
    }
    // The same file that a limit of 1024 refused reads in full under the default limit.
    EXPECT_EQ(engine::read_regular_file(path("big.yaml")).bytes.size(), 2000u);
}

}  // namespace
