// The store file: one SQLite table of entries, in WAL mode with full syncs, so a write that has
// returned survives the process being killed at any moment.
//
// Sections: handles and helpers; opening and checking a file; the store; open_store_file.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/store/entries.hpp"
#include "engine/store/store.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using store_detail::Entries;
using store_detail::Entry;

// Marks our files so that another program's database is never mistaken for a store.
constexpr int kApplicationId = 0x52444c4e;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;
constexpr int kKindInt = 0;
constexpr int kKindString = 1;

// Made inside one write transaction together with the header marks. "IF NOT EXISTS": another
// copy of the game may have made it since this one found the file empty; both make the same.
constexpr const char* kCreateSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1)),"
    " value ANY NOT NULL,"
    " CHECK ((kind = 0 AND typeof(value) = 'integer'"
    "         AND value BETWEEN -2147483648 AND 2147483647)"
    "     OR (kind = 1 AND typeof(value) = 'text'))"
    ") STRICT";

constexpr const char* kUpsert =
    "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value";

// ---- handles and helpers -------------------------------------------------------------------

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Only these codes mean the bytes themselves are bad; anything else (locked, no permission,
// disk full) says nothing about the file, which must then be left exactly where it is.
bool is_corruption(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string describe(sqlite3* db, int rc) {
    std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg.empty() ? sqlite3_errstr(rc) : msg;
}

Stmt prepare(sqlite3* db, const char* sql, int& rc, unsigned flags = 0) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, flags, &raw, nullptr);
    return Stmt(raw);
}

// Runs sql and keeps the first column of its first row (empty when there is none).
int query_text(sqlite3* db, const char* sql, std::string& out) {
    int rc = 0;
    Stmt stmt = prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    out.clear();
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
        auto* text = sqlite3_column_text(stmt.get(), 0);
        if (text) out.assign(reinterpret_cast<const char*>(text));
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int query_int(sqlite3* db, const char* sql, long long& out) {
    std::string text;
    int rc = query_text(db, sql, text);
    if (rc == SQLITE_OK) out = text.empty() ? 0 : std::stoll(text);
    return rc;
}

// Binds one entry to the upsert and runs it; in autocommit mode SQLITE_DONE means committed.
int write_entry(sqlite3_stmt* upsert, std::string_view key, const Entry& value) {
    sqlite3_reset(upsert);
    sqlite3_clear_bindings(upsert);
    sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert, 2, kKindInt);
        sqlite3_bind_int(upsert, 3, *i);
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_int(upsert, 2, kKindString);
        sqlite3_bind_text64(upsert, 3, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    int rc = sqlite3_step(upsert);
    sqlite3_reset(upsert);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// ---- opening and checking a file -----------------------------------------------------------

// NotAStore: the bytes are not a store of ours (set aside). Unusable: ours, or unknown, but it
// cannot be written now (kept in memory). Newer: a store of a later version of the game, whose
// rules this one does not know (read, never written).
enum class OpenFault { None, NotAStore, Unusable, Newer };

struct Opened {
    OpenFault fault = OpenFault::None;
    std::string reason;
    Db db;
    Stmt upsert;
    Entries entries;    // what could be read, even when the file turns out unwritable
    bool read = false;  // the entries were read through to the end
    std::vector<std::string> skipped;  // keys of rows that could not be read
};

Opened fail(Opened& o, OpenFault fault, std::string reason) {
    o.fault = fault;
    o.reason = std::move(reason);
    o.upsert.reset();
    o.db.reset();
    return std::move(o);
}

Opened fail_rc(Opened& o, int rc, const std::string& what) {
    std::string reason = what + ": " + describe(o.db.get(), rc);
    return fail(o, is_corruption(rc) ? OpenFault::NotAStore : OpenFault::Unusable, reason);
}

// Reads every row of the entries table into o.entries. A row that breaks the table's rules
// (written by hand, or by a damaged program) is left out and named in o.skipped; the rest stay.
int read_rows(sqlite3* db, Opened& o) {
    int rc = 0;
    Stmt rows = prepare(db, "SELECT key, kind, value FROM entries", rc);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        sqlite3_stmt* r = rows.get();
        auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
        std::string key(key_text ? key_text : "", sqlite3_column_bytes(r, 0));
        const int kind = sqlite3_column_int(r, 1);
        const int type = sqlite3_column_type(r, 2);
        if (kind == kKindInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(r, 2);
            if (v >= INT_MIN && v <= INT_MAX) {
                o.entries.set(key, static_cast<int>(v));
                continue;
            }
        } else if (kind == kKindString && type == SQLITE_TEXT) {
            auto* v = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
            o.entries.set(key, std::string(v ? v : "", sqlite3_column_bytes(r, 2)));
            continue;
        }
        o.skipped.push_back(key);
    }
    if (rc != SQLITE_DONE) return rc;
    o.read = true;
    return SQLITE_OK;
}

// What a file holds: its header and schema, then its entries, in one read transaction so that
// the whole picture is of one moment.
enum class Shape { Fresh, Ours, Newer, Foreign, Unexpected };

int read_shape(sqlite3* db, Shape& shape, long long& version) {
    long long app_id = 0, objects = 0, has_entries = 0;
    int rc = 0;
    if ((rc = query_int(db, "PRAGMA application_id", app_id)) != SQLITE_OK ||
        (rc = query_int(db, "PRAGMA user_version", version)) != SQLITE_OK ||
        (rc = query_int(db,
                        "SELECT count(*) FROM sqlite_schema"
                        " WHERE substr(name, 1, 7) <> 'sqlite_'",
                        objects)) != SQLITE_OK ||
        (rc = query_int(db,
                        "SELECT count(*) FROM sqlite_schema"
                        " WHERE type = 'table' AND name = 'entries'",
                        has_entries)) != SQLITE_OK) {
        return rc;
    }
    // An empty database (a new or zero-length file) becomes a store unless another program
    // has already claimed it.
    if (objects == 0 && (app_id == 0 || app_id == kApplicationId)) {
        shape = Shape::Fresh;
    } else if (app_id != kApplicationId) {
        shape = Shape::Foreign;
    } else if (version > kSchemaVersion && has_entries == 1) {
        shape = Shape::Newer;  // a later version may add tables; its entries are still ours
    } else if (version != kSchemaVersion || objects != 1 || has_entries != 1) {
        shape = Shape::Unexpected;
    } else {
        shape = Shape::Ours;
    }
    return SQLITE_OK;
}

// The first thing the integrity check finds wrong with the file ("" when nothing is). A row
// that breaks the entries table's own rules is not damage to the file: read_rows leaves it out.
int integrity_problem(sqlite3* db, std::string& problem) {
    int rc = 0;
    Stmt stmt = prepare(db, "PRAGMA integrity_check", rc);
    if (rc != SQLITE_OK) return rc;
    problem.clear();
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
        const std::string line = t ? t : "";
        if (line == "ok" || line.rfind("CHECK constraint failed in entries", 0) == 0 ||
            line.rfind("NULL value in entries.", 0) == 0)
            continue;
        if (problem.empty()) problem = line;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

struct Check {
    OpenFault fault = OpenFault::None;
    std::string reason;
};

Check check_rc(sqlite3* db, int rc, const std::string& what) {
    return {is_corruption(rc) ? OpenFault::NotAStore : OpenFault::Unusable,
            what + ": " + describe(db, rc)};
}

// The checks, inside the read transaction: integrity, header and schema, then the rows.
Check check_file(sqlite3* db, Opened& o, Shape& shape) {
    std::string problem;
    int rc = integrity_problem(db, problem);
    if (rc != SQLITE_OK) return check_rc(db, rc, "integrity check");
    if (!problem.empty()) return {OpenFault::NotAStore, "integrity check: " + problem};

    long long version = 0;
    if ((rc = read_shape(db, shape, version)) != SQLITE_OK)
        return check_rc(db, rc, "reading the schema");
    if (shape == Shape::Foreign) return {OpenFault::NotAStore, "not a store file"};
    if (shape == Shape::Unexpected) return {OpenFault::NotAStore, "unexpected schema"};
    if (shape == Shape::Fresh) {
        o.read = true;
        return {};
    }
    rc = read_rows(db, o);
    if (rc != SQLITE_OK) {
        if (is_corruption(rc) || shape == Shape::Newer) return check_rc(db, rc, "reading entries");
        return {OpenFault::NotAStore, "unexpected schema"};
    }
    if (shape == Shape::Newer) {
        return {OpenFault::Newer,
                "written by a newer version of the game (schema " + std::to_string(version) + ")"};
    }
    return {};
}

// Checks and reads the file in one read transaction, so that the whole picture is of one
// moment. Fills o.entries; the fault is None for a fresh store or one of ours.
Check check_and_read(sqlite3* db, Opened& o, Shape& shape) {
    const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return check_rc(db, rc, "reading");
    Check c = check_file(db, o, shape);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);  // a read: nothing to keep or lose
    return c;
}

// Reads and checks everything before writing anything, so a file that is not ours is never
// touched; then switches to WAL and proves with one real commit that the file takes writes.
Opened open_checked(const std::string& path) {
    Opened o;
    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    o.db.reset(raw);
    if (rc != SQLITE_OK) return fail_rc(o, rc, "open");
    sqlite3* db = o.db.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    Shape shape = Shape::Fresh;
    if (Check c = check_and_read(db, o, shape); c.fault != OpenFault::None)
        return fail(o, c.fault, c.reason);

    // From here on the file is ours; failures mean it cannot be written, not that it is bad.
    std::string mode;
    rc = query_text(db, "PRAGMA journal_mode = WAL", mode);
    if (rc != SQLITE_OK) return fail_rc(o, rc, "switching to WAL");
    if (mode != "wal") {
        return fail(o, OpenFault::Unusable, "the file cannot be switched to WAL (" + mode + ")");
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return fail_rc(o, rc, "setting full sync");
    }
    const std::string init =
        shape == Shape::Fresh
            ? std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                  "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                  "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT"
            : "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if ((rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        // The cause first: a rollback would put its own message in the connection's place.
        Check c = check_rc(db, rc, "writing");
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail(o, c.fault, c.reason);
    }
    o.upsert = prepare(db, kUpsert, rc, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) return fail_rc(o, rc, "preparing the write");
    return o;
}

// "file:PATH?QUERY", with the characters a URI gives a meaning to escaped.
std::string file_uri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '?' || c == '#' || c == '%') {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            uri += buf;
        } else {
            uri += c;
        }
    }
    return uri + "?" + query;
}

// The entries of a store that cannot be opened for writing (a read-only folder, where the
// journal files cannot be made; a full disk): read-only, and failing that as a file that
// nothing changes. False when even that cannot read it, or it is not a store.
bool read_only_entries(const std::string& path, Opened& into) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* raw = nullptr;
        const int rc = sqlite3_open_v2(file_uri(path, query).c_str(), &raw,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) continue;
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, kBusyTimeoutMs);
        Opened o;
        Shape shape = Shape::Fresh;
        const Check c = check_and_read(raw, o, shape);
        if (c.fault == OpenFault::NotAStore) return false;
        if (!o.read) continue;
        into.entries = std::move(o.entries);
        into.skipped = std::move(o.skipped);
        into.read = true;
        return true;
    }
    return false;
}

// "<path>.corrupt-<UTC time>", with a counter when that name is already taken: an earlier
// broken file set aside is never replaced.
std::string aside_name(const std::string& path) {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    const std::string base = path + ".corrupt-" + stamp;
    std::string name = base;
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(name, ec)) ||
                    fs::exists(fs::symlink_status(name + "-wal", ec));
         ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

// Moves the file and its journals aside together: a log left next to a new file would be
// replayed into it.
bool move_aside(const std::string& path, const std::string& aside, std::string& error) {
    std::error_code ec;
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : {"-wal", "-journal"}) {
        if (fs::exists(fs::symlink_status(path + suffix, ec))) {
            fs::rename(path + suffix, aside + suffix, ec);
        }
    }
    fs::remove(path + "-shm", ec);  // only an index of the log; rebuilt from it
    return true;
}

// ---- the store -----------------------------------------------------------------------------

class SqliteStore final : public Store {
  public:
    SqliteStore(std::string path, Opened opened)
        : path_(std::move(path)),
          db_(std::move(opened.db)),
          upsert_(std::move(opened.upsert)),
          entries_(std::move(opened.entries)) {}

    ~SqliteStore() override { save(); }

    int get_int(std::string_view key, int def) override {
        std::lock_guard lock(mutex_);
        return entries_.get_int(key, def);
    }
    void set_int(std::string_view key, int value) override { set(key, value); }
    std::string get_string(std::string_view key, std::string_view def) override {
        std::lock_guard lock(mutex_);
        return entries_.get_string(key, def);
    }
    void set_string(std::string_view key, std::string_view value) override {
        set(key, std::string(value));
    }
    bool has_key(std::string_view key) override {
        std::lock_guard lock(mutex_);
        return entries_.has_key(key);
    }
    std::vector<std::pair<std::string, store_detail::Entry>> entries() override {
        std::lock_guard lock(mutex_);
        return entries_.list();
    }
    // Retries the writes that failed (a full disk that has since been cleared).
    void save() override {
        std::lock_guard lock(mutex_);
        for (auto it = unsaved_.begin(); it != unsaved_.end();) {
            if (write(*it) != SQLITE_OK) return;
            it = unsaved_.erase(it);
        }
    }

  private:
    // The value is kept in memory even when the commit fails, so the rest of the run still
    // sees it; the key is retried by save().
    void set(std::string_view key, Entry value) {
        std::lock_guard lock(mutex_);
        entries_.set(key, std::move(value));
        std::string k(key);
        if (write(k) == SQLITE_OK) {
            unsaved_.erase(k);
        } else {
            unsaved_.insert(std::move(k));
        }
    }

    int write(const std::string& key) {
        const Entry* value = entries_.find(key);
        if (!value) return SQLITE_OK;
        int rc = write_entry(upsert_.get(), key, *value);
        if (rc != SQLITE_OK) {
            log_error("store: could not save \"" + key + "\" to " + path_ + ": " +
                      describe(db_.get(), rc));
        }
        return rc;
    }

    std::mutex mutex_;
    std::string path_;
    Db db_;  // declared before the statement so that it is closed after it
    Stmt upsert_;
    Entries entries_;
    std::set<std::string, std::less<>> unsaved_;
};

std::unique_ptr<Store> memory_fallback(const std::string& path, const std::string& why,
                                       Entries entries = {}) {
    log_error("store: cannot write " + path + " (" + why +
              "); values are kept in memory for this run only");
    return store_detail::make_memory_store_from(std::move(entries));
}

void report_skipped(const std::string& path, const std::vector<std::string>& keys) {
    if (keys.empty()) return;
    std::string names;
    for (size_t i = 0; i < keys.size() && i < 5; ++i) names += (i ? ", \"" : "\"") + keys[i] + "\"";
    if (keys.size() > 5) names += ", ...";
    log_warning("store: " + path + ": left out " + std::to_string(keys.size()) +
                (keys.size() == 1 ? " entry" : " entries") + " that could not be read (" + names +
                "); the rest is kept");
}

// Holds an exclusive lock on the data folder while a store in it is checked, made or set
// aside, so that two copies of the game started at once take turns: the second then finds the
// first one's finished store, never a half-made one to set aside. Waits a few seconds at most
// (a process stopped while holding it must not stop us for good); without it all goes on as
// before.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder) {
        fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        for (int waited_ms = 0; waited_ms < kBusyTimeoutMs; waited_ms += 5) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_ = -1;
};

}  // namespace

// ---- open_store_file -----------------------------------------------------------------------

std::unique_ptr<Store> open_store_file(const std::string& path) {
    if (path.empty()) return memory_fallback("the store file", "no path given");
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec)
            return memory_fallback(path, "cannot create " + parent.string() + ": " + ec.message());
    }
    FolderLock lock(parent);

    Opened opened = open_checked(path);
    if (opened.fault == OpenFault::NotAStore) {
        const std::string aside = aside_name(path);
        std::string error;
        if (!move_aside(path, aside, error)) {
            return memory_fallback(path,
                                   opened.reason + ", and it could not be moved aside: " + error);
        }
        log_warning("store: " + path + " is not a readable store (" + opened.reason +
                    "); moved it to " + aside + " and started an empty store");
        opened = open_checked(path);
    }
    // A file that cannot be written now may still be read: the run starts from what it holds.
    if (opened.fault == OpenFault::Unusable && !opened.read) read_only_entries(path, opened);
    report_skipped(path, opened.skipped);
    if (opened.fault != OpenFault::None) {
        return memory_fallback(path, opened.reason, std::move(opened.entries));
    }
    return std::make_unique<SqliteStore>(path, std::move(opened));
}

}  // namespace engine
