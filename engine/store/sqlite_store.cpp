// The store file: one SQLite table of entries, in WAL mode with full syncs, so a write that has
// returned survives the process being killed at any moment.
//
// Sections: handles and helpers; opening and checking a file; the store; open_store_file.
#include <sqlite3.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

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

constexpr const char* kCreateSchema =
    "CREATE TABLE entries ("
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

enum class OpenFault { None, NotAStore, Unusable };

struct Opened {
    OpenFault fault = OpenFault::None;
    std::string reason;
    Db db;
    Stmt upsert;
    Entries entries;  // what could be read, even when the file turns out unwritable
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

    std::string check;
    rc = query_text(db, "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return fail_rc(o, rc, "integrity check");
    if (check != "ok") return fail(o, OpenFault::NotAStore, "integrity check: " + check);

    long long app_id = 0, version = 0, objects = 0, has_entries = 0;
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
        return fail_rc(o, rc, "reading the schema");
    }
    // An empty database (a new or zero-length file) becomes a store unless another program
    // has already claimed it.
    const bool fresh = objects == 0 && (app_id == 0 || app_id == kApplicationId);
    if (!fresh) {
        if (app_id != kApplicationId) return fail(o, OpenFault::NotAStore, "not a store file");
        if (version != kSchemaVersion || objects != 1 || has_entries != 1) {
            return fail(o, OpenFault::NotAStore, "unexpected schema");
        }
        Stmt rows = prepare(db, "SELECT key, kind, value FROM entries", rc);
        if (rc != SQLITE_OK) {
            return is_corruption(rc) ? fail_rc(o, rc, "reading entries")
                                     : fail(o, OpenFault::NotAStore, "unexpected schema");
        }
        while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
            sqlite3_stmt* r = rows.get();
            auto* key_text = reinterpret_cast<const char*>(sqlite3_column_text(r, 0));
            std::string key(key_text ? key_text : "", sqlite3_column_bytes(r, 0));
            const int kind = sqlite3_column_int(r, 1);
            const int type = sqlite3_column_type(r, 2);
            if (kind == kKindInt && type == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(r, 2);
                if (v < INT_MIN || v > INT_MAX) {
                    return fail(o, OpenFault::NotAStore, "malformed entry");
                }
                o.entries.set(key, static_cast<int>(v));
            } else if (kind == kKindString && type == SQLITE_TEXT) {
                auto* v = reinterpret_cast<const char*>(sqlite3_column_text(r, 2));
                o.entries.set(key, std::string(v ? v : "", sqlite3_column_bytes(r, 2)));
            } else {
                return fail(o, OpenFault::NotAStore, "malformed entry");
            }
        }
        if (rc != SQLITE_DONE) return fail_rc(o, rc, "reading entries");
    }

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
        fresh ? std::string("BEGIN IMMEDIATE; ") + kCreateSchema +
                    "; PRAGMA application_id = " + std::to_string(kApplicationId) +
                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; COMMIT"
              : "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if ((rc = sqlite3_exec(db, init.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return fail_rc(o, rc, "writing");
    }
    o.upsert = prepare(db, kUpsert, rc, SQLITE_PREPARE_PERSISTENT);
    if (rc != SQLITE_OK) return fail_rc(o, rc, "preparing the write");
    return o;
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
    if (opened.fault != OpenFault::None) {
        return memory_fallback(path, opened.reason, std::move(opened.entries));
    }
    return std::make_unique<SqliteStore>(path, std::move(opened));
}

}  // namespace engine
