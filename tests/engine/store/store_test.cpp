// The store: per-read defaults, one type per key, durability across processes and kill -9,
// broken files set aside, and the memory fallback.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/store/store.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Tests the key and value store from outside: through its own interface, through raw SQLite on the
// same file, and from forked child processes. Children are used where a process has to die, run
// under a file size limit or give up root, so that the test process stays as it was; they report
// back by exit code or through a pipe. Tests with files work in a temporary folder that goes away
// with its owner. A store has to be closed before its file is read as bytes or changed, and many
// scopes and temporaries here serve that order.
class TempDir {
  public:
    TempDir() {
        // mkdtemp writes the final name over the X characters in place, so it needs a string that
        // can be changed.
        std::string tmpl = (fs::temp_directory_path() / "ridgeline-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TempDir() {
        // The calls that take an error code don't throw, which matters in a destructor.
        std::error_code ec;
        // A test may have changed the rights of this folder, and its owner needs all of them to
        // empty it. Folders further down are not touched here.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Just joins the names; nothing is created.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    fs::path path_;
};

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string, so callers that need it to exist must
    // check that first.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs body in a forked child; returns its exit code (or -signal).
int run_in_child(const std::function<int()>& body) {
    // The child gets a copy of the test's memory. A gtest failure recorded there would be lost
    // with it, so bodies report through their return value.
    pid_t pid = fork();
    // _exit ends the child without running exit handlers or flushing buffers copied from the
    // parent. The body's own locals are destroyed before that, so a store opened in it is closed
    // normally.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by a signal gives a negative number, such as -9 for SIGKILL, which cannot be
    // mistaken for an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Straight SQLite on the file, to see what really reached it.
class RawDb {
  public:
    // Without create a missing file is not made by merely looking at it; text() then returns
    // "<error>".
    explicit RawDb(const std::string& path, bool create = false) {
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    std::string text(const std::string& sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
            int rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW) {
                // The text belongs to the statement and is gone after finalize, so it is copied
                // into out first.
                auto* t = sqlite3_column_text(stmt, 0);
                out = t ? reinterpret_cast<const char*>(t) : "<null>";
            } else if (rc == SQLITE_DONE) {
                out = "<none>";
            }
        }
        // Harmless when prepare failed, because finalize accepts a null statement.
        sqlite3_finalize(stmt);
        return out;
    }
    // Runs several statements separated by semicolons and stops at the first that fails.
    bool exec(const std::string& sql) {
        return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

  private:
    sqlite3* db_ = nullptr;
};

std::vector<std::string> files_starting(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // True when the name starts with the prefix. An empty prefix matches every name, which one
        // test uses to list the whole folder.
        if (name.rfind(prefix, 0) == 0) out.push_back(name);
    }
    // A directory is listed in no fixed order; sorting makes two listings comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Both parts must be in the same line. Two lines with one part each don't count.
bool some_line_contains(const LogCapture& log, const std::string& a, const std::string& b) {
    return std::any_of(log.lines().begin(), log.lines().end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

// ---- behaviour shared by both kinds of store ------------------------------------------------

struct StoreKind {
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores
    // only.
    const char* name;
    std::function<std::unique_ptr<Store>(const TempDir&)> make;
};

class EveryStore : public ::testing::TestWithParam<StoreKind> {
  protected:
    // Must stand before the store: members are destroyed in reverse order, so the store closes its
    // file before the folder is deleted.
    TempDir dir;
    std::unique_ptr<Store> s = GetParam().make(dir);
};

TEST_P(EveryStore, AbsentKeysGiveEachReadsOwnDefault) {
    EXPECT_EQ(s->get_int("Unlocked"), 0);
    EXPECT_EQ(s->get_int("Unlocked", 7), 7);
    EXPECT_EQ(s->get_string("MoreApps"), "");
    EXPECT_EQ(s->get_string("MoreApps", "none"), "none");
    EXPECT_FALSE(s->has_key("Unlocked"));

    // A stored 0 or empty text is a value like any other, so from here on the reads must ignore
    // their defaults.
    s->set_int("Unlocked", 0);
    s->set_string("MoreApps", "");
    EXPECT_EQ(s->get_int("Unlocked", 7), 0);
    EXPECT_EQ(s->get_string("MoreApps", "none"), "");
    EXPECT_TRUE(s->has_key("Unlocked"));
    EXPECT_TRUE(s->has_key("MoreApps"));
    EXPECT_FALSE(s->has_key("unlocked"));  // keys are case sensitive
}

TEST_P(EveryStore, WritingTheOtherTypeReplacesTheEntry) {
    s->set_int("k", 5);
    // A read of the wrong type acts as if the key were absent: no conversion to "5" and no error.
    EXPECT_EQ(s->get_string("k", "def"), "def");
    s->set_string("k", "five");
    // The text has replaced the number, so the old 5 must not show up again.
    EXPECT_EQ(s->get_int("k", -1), -1);
    EXPECT_EQ(s->get_string("k", "def"), "five");
    s->set_int("k", 6);
    EXPECT_EQ(s->get_string("k", "def"), "def");
    EXPECT_EQ(s->get_int("k", -1), 6);
}

TEST_P(EveryStore, KeepsExtremeIntsAndAwkwardText) {
    s->set_int("min", INT_MIN);
    s->set_int("max", INT_MAX);
    // The quote would end a string literal if the key were pasted into an SQL statement. It is
    // used as key and as value, since both reach the database.
    const std::string evil = "a'); DROP TABLE entries; --";
    s->set_string(evil, evil + " \"quoted\" ünïcödé");
    EXPECT_EQ(s->get_int("min", 1), INT_MIN);
    EXPECT_EQ(s->get_int("max", 1), INT_MAX);
    EXPECT_EQ(s->get_string(evil), evil + " \"quoted\" ünïcödé");
}

// Each test above runs twice, once on a memory store and once on a file, so the two kinds cannot
// drift apart.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EveryStore,
    ::testing::Values(
        StoreKind{"memory", [](const TempDir&) { return make_memory_store(); }},
        StoreKind{"file", [](const TempDir& d) { return open_store_file(d.file("store.db")); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the file ------------------------------------------------------------------------------

TEST(StoreFile, ValuesSurviveIntoAnotherProcessAndBack) {
    TempDir dir;
    // Neither folder exists yet; opening the store has to make both.
    const std::string path = dir.file("nested/deeper/store.db");
    const std::string evil = "x'; DELETE FROM entries; --";

    int rc = run_in_child([&] {
        auto s = open_store_file(path);
        s->set_int("CurrentMission", 3);
        s->set_string("BundleIdentifier", "com.example.game");
        s->set_string(evil, "v'1");
        s->set_int("swap", 1);
        s->set_string("swap", "now text");
        // Returning closes the store in the child, so this is the orderly end, unlike the kill
        // test below.
        return 0;
    });
    ASSERT_EQ(rc, 0);

    {
        // Set up before the store is opened, so that lines logged while opening are caught as
        // well.
        LogCapture log;
        auto s = open_store_file(path);
        EXPECT_EQ(s->get_int("CurrentMission"), 3);
        EXPECT_EQ(s->get_string("BundleIdentifier"), "com.example.game");
        EXPECT_EQ(s->get_string(evil), "v'1");
        EXPECT_EQ(s->get_string("swap"), "now text");
        // The number written first was replaced by text, and that must hold after a reopen too.
        EXPECT_EQ(s->get_int("swap", -1), -1);
        EXPECT_TRUE(log.lines().empty());
        s->set_int("CurrentMission", 4);
    }
    // Same-process writes must also be on disk for a later process.
    rc = run_in_child([&] {
        auto s = open_store_file(path);
        return s->get_int("CurrentMission") == 4 && s->get_string(evil) == "v'1" ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);

    // The second child has ended and closed the file, so raw SQLite sees what later processes
    // would see.
    RawDb raw(path);
    EXPECT_EQ(raw.text("PRAGMA journal_mode"), "wal");
    // CurrentMission, BundleIdentifier, the key with the quote, and swap, which has one row
    // although it was written with both types.
    EXPECT_EQ(raw.text("SELECT count(*) FROM entries"), "4");
}

// Reads 32-bit numbers the child reports; false at end of stream.
bool read_reported(int fd, int& value) {
    char* p = reinterpret_cast<char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        // A read from a pipe may return fewer bytes than asked for, so the loop goes on until the
        // whole number is there.
        ssize_t n = read(fd, p + got, sizeof value - got);
        // 0 means that every write end is closed, and a negative result is an error. Both end the
        // stream for the caller.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

TEST(StoreFile, EveryReturnedWriteSurvivesKillNine) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    constexpr int kCycles = 20;
    // -1 stands for a cycle that has reported nothing yet.
    std::vector<int> last_reported(kCycles, -1);

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // A prefix per cycle keeps the keys of earlier cycles untouched, so their survival can be
        // checked again after each later kill.
        const std::string prefix = "c" + std::to_string(cycle) + "/";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            auto s = open_store_file(path);
            // Far more rounds than the child gets to do; the parent kills it long before.
            for (int i = 0; i < 1000000; ++i) {
                s->set_int(prefix + std::to_string(i), i);
                s->set_string(prefix + "last", std::to_string(i));
                // Flips type every write, so a crash mid-replacement is covered too.
                if (i % 2 == 0) {
                    s->set_int("shared", i);
                } else {
                    s->set_string("shared", std::to_string(i));
                }
                // Sent only after the writes of round i have returned. That makes the number a
                // promise: whatever the parent reads here has to be in the file later.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
            }
            _exit(0);
        }
        // As long as the parent held a write end itself, the reading loop after the kill would
        // wait for ever for the end of the stream.
        close(fds[1]);
        // Kill after a varying number of writes, while the child is busy writing.
        const int kill_after = 3 + (cycle * 13) % 40;
        // Starts below any limit, so at least one number is read. The limit is 3 for cycle 0, 16
        // for cycle 1 and 3 + 52 % 40 = 15 for cycle 4, and stays between 3 and 42.
        int value = -1;
        while (value < kill_after && read_reported(fds[0], value)) last_reported[cycle] = value;
        // The child goes on between the last read and its death. What it reported in that time
        // stays in the pipe and is read after waitpid, so last_reported ends up as the true last
        // number.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that ended by itself would have closed its store in order and proved nothing
        // about a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "cycle " << cycle;
        while (read_reported(fds[0], value)) last_reported[cycle] = value;
        close(fds[0]);
        ASSERT_GE(last_reported[cycle], kill_after) << "cycle " << cycle;

        {
            // In a scope of its own, so that this connection is closed before the store opens the
            // file.
            RawDb raw(path);
            ASSERT_EQ(raw.text("PRAGMA integrity_check"), "ok") << "cycle " << cycle;
        }
        LogCapture log;
        auto s = open_store_file(path);
        // The message is built only when the check fails, and then there is a line, so front() is
        // not called on an empty log.
        EXPECT_TRUE(log.lines().empty()) << "cycle " << cycle << ": " << log.lines().front();
        // Goes back over all earlier cycles: recovering after this kill must not cost entries that
        // had survived the ones before.
        for (int c = 0; c <= cycle; ++c) {
            const std::string p = "c" + std::to_string(c) + "/";
            for (int i = 0; i <= last_reported[c]; ++i) {
                ASSERT_EQ(s->get_int(p + std::to_string(i), -1), i) << "cycle " << c;
            }
            // The write after the last reported one may or may not have landed; no other.
            const int last = std::stoi(s->get_string(p + "last", "-1"));
            // The child may have written "last" for the next round and been killed before it could
            // report that round, so one more is allowed.
            EXPECT_TRUE(last == last_reported[c] || last == last_reported[c] + 1)
                << "cycle " << c << ": " << last << " vs " << last_reported[c];
        }
        const int n = last_reported[cycle];
        const std::string shared_text = s->get_string("shared", "none");
        // "none" comes back when the entry holds a number at this moment, so it is then read as an
        // int; otherwise the text is turned into one.
        const int shared =
            shared_text == "none" ? s->get_int("shared", -1) : std::stoi(shared_text);
        EXPECT_TRUE(shared == n || shared == n + 1) << "cycle " << cycle << ": " << shared;
        // Even rounds write an int and odd rounds a text. The type must fit the number, so a kill
        // between taking out the old entry and putting in the new one would be noticed.
        EXPECT_EQ(shared_text == "none", shared % 2 == 0) << "cycle " << cycle;
    }
}

TEST(StoreFile, AFailedCommitStaysVisibleAndSaveRetriesIt) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    const std::string big(256 * 1024, 'x');
    // A file size limit stands in for a full disk; only the child is limited.
    int rc = run_in_child([&] {
        // Going over the limit sends this signal, which would end the child. When it is ignored,
        // the write fails with an error instead, as on a full disk.
        signal(SIGXFSZ, SIG_IGN);
        LogCapture log;
        auto s = open_store_file(path);
        // Written while there is room, so the file and its table exist before the limit comes
        // down.
        s->set_int("small", 1);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard one stays, so the child can raise the soft one
        // again later.
        const rlimit tight{64 * 1024, limit.rlim_max};
        // Each step returns a code of its own, which tells in the parent's failure message where
        // it went wrong.
        if (setrlimit(RLIMIT_FSIZE, &tight) != 0) return 10;
        s->set_string("big", big);
        // The value is not in the file, yet the running program must still be able to read it.
        if (s->get_string("big") != big) return 11;
        if (!some_line_contains(log, "could not save \"big\"", path)) return 12;
        s->save();  // still too small: must keep the entry pending, not drop it
        setrlimit(RLIMIT_FSIZE, &limit);
        s->save();
        _exit(0);  // no destructor: only save() may have written it
    });
    ASSERT_EQ(rc, 0);
    // Compared inside EXPECT_TRUE, so a failure does not print 256 KiB of text.
    EXPECT_TRUE(open_store_file(path)->get_string("big") == big);
}

// ---- broken files ---------------------------------------------------------------------------

struct BrokenFile {
    const char* name;
    // Must leave a file at the path and have closed it when it returns, because the test then
    // reads its bytes.
    std::function<void(const std::string& path)> make;
};

// A sound SQLite file, but one that belongs to another program: it has a table and none of it is
// the store's.
void make_foreign_database(const std::string& path) {
    RawDb raw(path, true);
    raw.exec("CREATE TABLE scores (name TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

void make_store_then(const std::string& path, const std::function<void(RawDb&)>& change) {
    // The store is a temporary, closed at the end of this statement, so the raw connection after
    // it has the file to itself.
    open_store_file(path)->set_int("a", 1);
    RawDb raw(path);
    change(raw);
}

void make_damaged_store(const std::string& path) {
    {
        auto s = open_store_file(path);
        // Enough entries to spread over more than the four pages asked for below.
        for (int i = 0; i < 3000; ++i) s->set_string("key" + std::to_string(i), "value");
    }
    // The store is closed, so its log has been folded into the main file; ruin page 3.
    std::string bytes = read_bytes(path);
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // Bytes 8192 to 12287, as pages have 4096 bytes and are counted from 1. The first page with
    // the file header stays whole, so the file still looks like a database and only its contents
    // are damaged.
    std::fill(bytes.begin() + 2 * 4096, bytes.begin() + 3 * 4096, '\x5a');
    write_bytes(path, bytes);
}

class BrokenStoreFile : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenStoreFile, IsMovedAsideAndAnEmptyStoreStarts) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    GetParam().make(path);
    // A maker that failed without a word would otherwise let an absent file pass for a broken one.
    ASSERT_TRUE(fs::exists(path));
    const std::string original = read_bytes(path);

    {
        LogCapture log;
        auto s = open_store_file(path);
        EXPECT_TRUE(some_line_contains(log, path, "is not a readable store")) << log.lines().size();
        // "a" and "key1" are the keys that the makers above stored, so nothing of the old file may
        // shine through.
        EXPECT_FALSE(s->has_key("a"));
        EXPECT_FALSE(s->has_key("key1"));
        // The new store has to work as a real file store; the reopen at the end looks for this
        // value.
        s->set_int("fresh", 9);
    }

    auto aside = files_starting(dir.path(), "store.db.corrupt-");
    ASSERT_EQ(aside.size(), 1u);
    // The file is moved, not rewritten: its owner may still want to rescue something from it.
    EXPECT_EQ(read_bytes(dir.file(aside[0])), original);
    // The suffix depends on the clock, so just its length is compared.
    EXPECT_EQ(aside[0].size(), std::string("store.db.corrupt-20261223-101500").size());

    LogCapture log;
    auto s = open_store_file(path);
    // The second open finds a good file, so it logs nothing and sets nothing aside.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(s->get_int("fresh"), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenStoreFile,
    ::testing::Values(
        BrokenFile{"garbage",
                   [](const std::string& p) { write_bytes(p, std::string(8192, '\x9c')); }},
        BrokenFile{"short_garbage", [](const std::string& p) { write_bytes(p, "hello"); }},
        BrokenFile{"foreign_database", make_foreign_database},
        BrokenFile{"wrong_columns",
                   [](const std::string& p) {
                       // The table keeps its name but has other columns, so checking for the name
                       // alone would not be enough.
                       make_store_then(p, [](RawDb& raw) {
                           raw.exec("DROP TABLE entries; CREATE TABLE entries (key TEXT, v)");
                       });
                   }},
        BrokenFile{"extra_table",
                   [](const std::string& p) {
                       make_store_then(p, [](RawDb& raw) { raw.exec("CREATE TABLE other (x)"); });
                   }},
        BrokenFile{"damaged_pages", make_damaged_store}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoreFile, AnEarlierFileSetAsideIsNeverReplaced) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    // Two broken files within the same second must land under two names.
    write_bytes(path, std::string(1024, 'A'));
    // Opening moves the bad file aside and starts a new store in its place; reset closes that at
    // once, so the next write can ruin it again.
    open_store_file(path).reset();
    write_bytes(path, std::string(1024, 'B'));
    open_store_file(path).reset();

    auto aside = files_starting(dir.path(), "store.db.corrupt-");
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{read_bytes(dir.file(aside[0])),
                                      read_bytes(dir.file(aside[1]))};
    // The names don't say reliably which file came first, so the contents are put in order
    // instead.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], std::string(1024, 'A'));
    EXPECT_EQ(contents[1], std::string(1024, 'B'));
}

TEST(StoreFile, EmptyFileBecomesAStore) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    // To SQLite a file of zero bytes is an empty database. It has nothing worth keeping, so no
    // copy is set aside and no line is logged.
    write_bytes(path, "");
    LogCapture log;
    open_store_file(path)->set_int("a", 2);
    EXPECT_EQ(open_store_file(path)->get_int("a"), 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(files_starting(dir.path(), "store.db.corrupt-").empty());
}

// ---- unwritable places ----------------------------------------------------------------------

// Runs body in a forked child, as an unprivileged user when as_nobody and the tests run as root
// (as in CI: root writes anywhere, so folder and file permissions alone would not stop it).
// Returns what body reported ("" for all well), or "could not drop root" when that failed.
std::string in_child(bool as_nobody, const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string report;
        // The order matters: groups first, then the group id, then the user id, because after
        // setuid the process no longer has the right to change the others.
        if (as_nobody && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            // Reported as a failure. Going on as root would ignore the folder rights and test
            // something else.
            report = "could not drop root";
        } else {
            report = body();
        }
        // An empty report writes no bytes, and the parent then reads the end of the stream at
        // once.
        if (write(fds[1], report.data(), report.size()) < 0) _exit(2);
        _exit(0);
    }
    // The loop below ends only when no write end is open any more, this one included.
    close(fds[1]);
    std::string report;
    char buf[512];
    // Reads up to the end before waiting for the child: a child with a long report could otherwise
    // block on a full pipe while the parent waits for it.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        report.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Without this a crash before the report would look like the empty report that means all is
    // well.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child died)";
    return report;
}

// Hands a path to the unprivileged user of in_child (when the tests run as root).
void give_to_nobody(const std::string& path) {
    // When the tests don't run as root, in_child keeps the same user, who owns the files already.
    if (geteuid() == 0) {
        EXPECT_EQ(chown(path.c_str(), 65534, 65534), 0) << path;
    }
}

// Applies to the whole process and is not undone here, so call it in a child only.
void limit_file_size(rlim_t bytes) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

struct Unwritable {
    const char* name;
    std::function<std::string(const TempDir&)> make;  // returns the store path
    bool as_nobody = false;                           // run where permissions hold (not as root)
    rlim_t file_limit = 0;                            // a file size limit in the child: a full disk
    int holds = 0;            // the "Unlocked" value the file already holds (0: none)
    // Empty by default, and an empty text is found in any line, so cases without a reason skip
    // that check.
    const char* reason = "";  // a part of the logged reason
};

class UnwritableStore : public ::testing::TestWithParam<Unwritable> {};

// A store that cannot be written keeps values in memory for the run, says so once, starts from
// what the file holds when it can be read, and creates or moves nothing.
TEST_P(UnwritableStore, FallsBackToMemoryFromWhatTheFileHolds) {
    const Unwritable& c = GetParam();
    TempDir dir;
    // mkdtemp makes a folder that only its owner may enter. The unprivileged child needs to get
    // through it to the store.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // Runs in the parent, with full rights and without a limit, so the files can be prepared
    // before the child meets the obstacle.
    const std::string path = c.make(dir);
    const auto before = files_starting(dir.path(), "");
    const std::string report = in_child(c.as_nobody, [&]() -> std::string {
        // Set before opening, so that the making of a new file runs into the limit too.
        if (c.file_limit) limit_file_size(c.file_limit);
        LogCapture log;
        auto s = open_store_file(path);
        if (!s) return "no store";
        if (log.lines().size() != 1) return std::to_string(log.lines().size()) + " log lines";
        const std::string& line = log.lines()[0];
        // The one line must name the file, say that values are kept in memory, and give the reason
        // where the case states one.
        if (line.find(path) == std::string::npos ||
            line.find("kept in memory") == std::string::npos ||
            line.find(c.reason) == std::string::npos)
            return "line: " + line;
        // "not an error" is SQLite's text for success. Finding it, or a word about the rollback,
        // would mean that a later call had overwritten the message of the one that failed.
        if (line.find("rollback") != std::string::npos ||
            line.find("not an error") != std::string::npos)
            return "the cause was lost: " + line;
        // 5 where an older store can still be read, 0 where there is none.
        if (s->get_int("Unlocked") != c.holds)
            return "started from " + std::to_string(s->get_int("Unlocked")) + ": " + line;
        s->set_int("Unlocked", 9);
        // Saving cannot work here either; it must neither drop the value nor log a second line.
        s->save();
        if (s->get_int("Unlocked") != 9) return "a write was lost";
        if (log.lines().size() != 1) return "a second line: " + log.lines().back();
        return "";
    });
    EXPECT_EQ(report, "");
    // Nothing was moved aside, and where nothing can be made nothing was.
    if (!c.file_limit) {
        // Compared only without a size limit, since a new store on a full disk may leave a file
        // behind that it had begun.
        EXPECT_EQ(files_starting(dir.path(), ""), before);
    }
    for (const auto& f : fs::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(f.path().string().find(".corrupt-"), std::string::npos) << f.path();
}

std::string store_holding_5(const TempDir& d, const std::string& folder) {
    fs::create_directory(d.file(folder));
    const std::string path = d.file(folder + "/store.db");
    // The store is closed at the end of this line, so the caller can change the rights of a file
    // nobody has open.
    open_store_file(path)->set_int("Unlocked", 5);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableStore,
    ::testing::Values(
        Unwritable{"parent_is_a_file",
                   [](const TempDir& d) {
                       // A folder cannot be made below a plain file, whoever tries, so this case
                       // needs no other user.
                       write_bytes(d.file("plain"), "x");
                       return d.file("plain/sub/store.db");
                   }},
        Unwritable{"path_is_a_folder",
                   [](const TempDir& d) {
                       fs::create_directory(d.file("store.db"));
                       return d.file("store.db");
                   }},
        Unwritable{"folder_without_permission",
                   [](const TempDir& d) {
                       fs::create_directory(d.file("locked"));
                       // The write bit is missing for the owner and for others, so it holds
                       // whether the child is the owner or, with tests run as root, somebody else.
                       fs::permissions(d.file("locked"),
                                       fs::perms::owner_read | fs::perms::owner_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
                       return d.file("locked/store.db");
                   },
                   true},
        // The file may be written, but its journal cannot be made beside it.
        Unwritable{"store_in_a_read_only_folder",
                   [](const TempDir& d) {
                       const std::string path = store_holding_5(d, "locked");
                       give_to_nobody(path);
                       give_to_nobody(d.file("locked"));
                       // Taken away only now, as the store in it had to be written first.
                       fs::permissions(d.file("locked"),
                                       fs::perms::owner_write | fs::perms::group_write |
                                           fs::perms::others_write,
                                       fs::perm_options::remove);
                       return path;
                   },
                   true, 0, 5},
        Unwritable{"read_only_store",
                   [](const TempDir& d) {
                       const std::string path = store_holding_5(d, "open");
                       give_to_nobody(d.file("open"));
                       // The folder is writable and the file is not. When run as root, the file
                       // still belongs to root and the child reads it by the right given to
                       // others.
                       fs::permissions(path, fs::perms::owner_read | fs::perms::others_read);
                       return path;
                   },
                   true, 0, 5},
        Unwritable{"full_disk_for_a_new_store", [](const TempDir& d) { return d.file("store.db"); },
                   false, 4096, 0, "writing: disk I/O error"},
        Unwritable{"full_disk_with_a_store",
                   [](const TempDir& d) { return store_holding_5(d, "open"); }, false, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of a later version of the game, or one with a row that breaks the rules, is not set
// aside: what can be read is kept, and the log says what was not.
TEST(StoreFile, ANewerStoreIsReadAndLeftAsItIs) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    make_store_then(path, [](RawDb& raw) {
        // user_version is a number that SQLite keeps in the file for the program. The extra table
        // alone would make the file count as broken, as in the case above; the higher version
        // makes it a newer store instead.
        ASSERT_TRUE(raw.exec("PRAGMA user_version = 2; CREATE TABLE later (x)"));
    });
    const std::string original = read_bytes(path);
    {
        LogCapture log;
        auto s = open_store_file(path);
        EXPECT_EQ(s->get_int("a"), 1);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(
            some_line_contains(log, "newer version of the game (schema 2)", "kept in memory"))
            << log.lines()[0];
        // Kept for this run only: the bytes of the file are compared once the store is closed.
        s->set_int("a", 2);
        EXPECT_EQ(s->get_int("a"), 2);
    }
    EXPECT_TRUE(read_bytes(path) == original) << "the file was changed";
    EXPECT_TRUE(files_starting(dir.path(), "store.db.corrupt-").empty());
}

TEST(StoreFile, RowsThatBreakTheRulesAreLeftOutAndNamed) {
    TempDir dir;
    const std::string path = dir.file("store.db");
    make_store_then(path, [](RawDb& raw) {
        // The table's own checks would refuse these rows, so they are switched off for this
        // connection. 4000000000 is above the largest int, 2147483647, and 12 is a number in a row
        // marked as text. Name is a good row among the bad ones and must be kept.
        ASSERT_TRUE(
            raw.exec("PRAGMA ignore_check_constraints = 1;"
                     "INSERT INTO entries VALUES ('odd_kind', 7, 'x'), ('too_big', 0, 4000000000),"
                     " ('wrong_type', 1, 12), ('Name', 1, 'Ridge')"));
    });
    {
        LogCapture log;
        auto s = open_store_file(path);
        ASSERT_EQ(log.lines().size(), 1u);
        // The whole line is compared, so the count, the names and their order are fixed by this
        // test.
        EXPECT_EQ(log.lines()[0], "store: " + path +
                                      ": left out 3 entries that could not be read (\"odd_kind\", "
                                      "\"too_big\", \"wrong_type\"); the rest is kept");
        EXPECT_EQ(s->get_int("a"), 1);
        EXPECT_EQ(s->get_string("Name"), "Ridge");
        // A row that was left out counts as absent, so reads give their default.
        EXPECT_FALSE(s->has_key("too_big"));
        // The file is still the store: a write to a bad key replaces its row.
        s->set_int("too_big", 3);
    }
    EXPECT_TRUE(files_starting(dir.path(), "store.db.corrupt-").empty());
    LogCapture log;
    auto s = open_store_file(path);
    EXPECT_EQ(s->get_int("too_big"), 3);
    // The write has repaired too_big. odd_kind and wrong_type are still there and are named again
    // at each open.
    EXPECT_EQ(log.lines().size(), 1u);  // two bad rows left
}

// ---- the process-wide store and the data folder --------------------------------------------

TEST(ProcessStore, IsAMemoryStoreUntilReplaced) {
    store().set_int("global", 1);
    EXPECT_EQ(store().get_int("global"), 1);

    set_store(make_memory_store());
    // The new store does not take over the entries of the one it replaces.
    EXPECT_FALSE(store().has_key("global"));

    TempDir dir;
    set_store(open_store_file(dir.file("store.db")));
    store().set_string("global", "file");
    // Drops the file store, which closes its file, and puts an empty memory store in its place.
    set_store(nullptr);  // stays usable rather than dangling
    EXPECT_FALSE(store().has_key("global"));
    // Opened directly, to show that the text went into the file and did not vanish with the store.
    EXPECT_EQ(open_store_file(dir.file("store.db"))->get_string("global"), "file");
    set_store(make_memory_store());
}

class EnvGuard {
  public:
    // The name is kept as a pointer, so pass a literal. The old value is copied, because the text
    // from getenv may change with the next setenv.
    explicit EnvGuard(const char* name) : name_(name) {
        if (const char* v = getenv(name)) old_ = v;
    }
    // Tells a variable that was empty from one that was not set, and restores each as it was.
    ~EnvGuard() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    // A null pointer removes the variable, while an empty string sets it to nothing; the cases
    // below need both.
    void set(const char* value) { value ? setenv(name_, value, 1) : unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Asks the user database and not HOME, which the test changes. Gives an empty string when the
// account has no entry.
std::string account_home() {
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

TEST(DataDir, OverrideThenXdgThenHome) {
    EnvGuard xdg("XDG_DATA_HOME"), home("HOME");
    // For xdg and home, nullptr means not set. An override is used just as it is, while the other
    // folders get "ridgeline" added. An empty or relative XDG folder is passed over and the home
    // folder comes next.
    struct Case {
        const char* override_dir;
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/srv/game", "/xdg", "/home/p", "/srv/game"},
        {"", "/xdg", "/home/p", "/xdg/ridgeline"},
        {"", nullptr, "/home/p", "/home/p/.local/share/ridgeline"},
        {"", "", "/home/p", "/home/p/.local/share/ridgeline"},
        {"", "relative/dir", "/home/p", "/home/p/.local/share/ridgeline"},
        // A relative home would follow the working folder around: the account's home instead.
        {"", nullptr, "relative/home", account_home() + "/.local/share/ridgeline"},
        {"", "relative/dir", "", account_home() + "/.local/share/ridgeline"},
    };
    for (const Case& c : cases) {
        // Both variables are set again for each case, so nothing carries over from the one before.
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(resolve_data_dir(c.override_dir), c.expected)
            << c.override_dir << " | " << (c.xdg ? c.xdg : "(unset)");
    }
}

}  // namespace
}  // namespace engine
