#pragma once
// The persistent key-value store: integer and string entries under string keys.
// Every write is visible at once and committed to disk before the call returns.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

class Store {
  public:
    virtual ~Store() = default;

    /// Integer under key, or def when the key holds no integer.
    virtual int get_int(std::string_view key, int def = 0) = 0;
    /// Writes an integer; committed before returning.
    virtual void set_int(std::string_view key, int value) = 0;
    /// String under key, or def when the key holds no string.
    virtual std::string get_string(std::string_view key, std::string_view def = "") = 0;
    /// Writes a string; committed before returning.
    virtual void set_string(std::string_view key, std::string_view value) = 0;
    /// True when the key holds an entry of either type.
    virtual bool has_key(std::string_view key) = 0;
    /// Every entry, in key order, with its integer or string value (a replay keeps the store
    /// as it was when its level began).
    virtual std::vector<std::pair<std::string, std::variant<int, std::string>>> entries() = 0;
    /// Forces everything to disk (every write already is; kept for callers that ask).
    virtual void save() = 0;
};

/// A store kept in memory only (tests, and the fallback when the data folder cannot be written).
std::unique_ptr<Store> make_memory_store();

/// Opens (or creates) the SQLite store file at path. A file that is not a readable store is
/// renamed aside with a timestamp, reported on the log, and replaced by an empty store. When the
/// file cannot be created at all, logs why and returns a memory store.
std::unique_ptr<Store> open_store_file(const std::string& path);

/// The process-wide store; a memory store until set_store is called.
Store& store();
/// Replaces the process-wide store.
void set_store(std::unique_ptr<Store> s);

/// The data folder: override if non-empty, else $XDG_DATA_HOME/ridgeline, else
/// ~/.local/share/ridgeline (relative values of either are ignored: the account's home folder
/// stands in; "" when there is no absolute one at all). Does not create it.
std::string resolve_data_dir(const std::string& override_dir = "");

}  // namespace engine
