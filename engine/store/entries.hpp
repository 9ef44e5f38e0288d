#pragma once
// Private to engine/store: the in-memory table of entries both store kinds read from.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/store/store.hpp"

namespace engine::store_detail {

/// One key holds one entry of one type; writing the other type replaces it.
using Entry = std::variant<int, std::string>;

class Entries {
  public:
    /// Integer under key, or def when absent or holding a string.
    int get_int(std::string_view key, int def) const {
        auto it = map_.find(key);
        if (it == map_.end()) return def;
        const int* v = std::get_if<int>(&it->second);
        return v ? *v : def;
    }
    /// String under key, or def when absent or holding an integer.
    std::string get_string(std::string_view key, std::string_view def) const {
        auto it = map_.find(key);
        if (it == map_.end()) return std::string(def);
        const std::string* v = std::get_if<std::string>(&it->second);
        return v ? *v : std::string(def);
    }
    bool has_key(std::string_view key) const { return map_.find(key) != map_.end(); }
    void set(std::string_view key, Entry value) {
        auto it = map_.find(key);
        if (it == map_.end()) {
            map_.emplace(std::string(key), std::move(value));
        } else {
            it->second = std::move(value);
        }
    }
    std::vector<std::pair<std::string, Entry>> list() const { return {map_.begin(), map_.end()}; }
    const Entry* find(std::string_view key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }

  private:
    std::map<std::string, Entry, std::less<>> map_;
};

/// A memory store that starts with the given entries (what could still be read from a file).
std::unique_ptr<Store> make_memory_store_from(Entries entries);

}  // namespace engine::store_detail
