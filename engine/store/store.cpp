#include "engine/store/store.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "engine/store/entries.hpp"

namespace engine {
namespace {

class MemoryStore final : public Store {
  public:
    explicit MemoryStore(store_detail::Entries entries = {}) : entries_(std::move(entries)) {}

    int get_int(std::string_view key, int def) override {
        std::lock_guard lock(mutex_);
        return entries_.get_int(key, def);
    }
    void set_int(std::string_view key, int value) override {
        std::lock_guard lock(mutex_);
        entries_.set(key, value);
    }
    std::string get_string(std::string_view key, std::string_view def) override {
        std::lock_guard lock(mutex_);
        return entries_.get_string(key, def);
    }
    void set_string(std::string_view key, std::string_view value) override {
        std::lock_guard lock(mutex_);
        entries_.set(key, std::string(value));
    }
    bool has_key(std::string_view key) override {
        std::lock_guard lock(mutex_);
        return entries_.has_key(key);
    }
    std::vector<std::pair<std::string, store_detail::Entry>> entries() override {
        std::lock_guard lock(mutex_);
        return entries_.list();
    }
    void save() override {}

  private:
    std::mutex mutex_;
    store_detail::Entries entries_;
};

std::unique_ptr<Store>& global_store() {
    static std::unique_ptr<Store> s = make_memory_store();
    return s;
}

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

std::unique_ptr<Store> make_memory_store() {
    return std::make_unique<MemoryStore>();
}

std::unique_ptr<Store> store_detail::make_memory_store_from(Entries entries) {
    return std::make_unique<MemoryStore>(std::move(entries));
}

Store& store() {
    return *global_store();
}

void set_store(std::unique_ptr<Store> s) {
    // A null store would leave every reader without a target; fall back to memory instead.
    global_store() = s ? std::move(s) : make_memory_store();
}

std::string resolve_data_dir(const std::string& override_dir) {
    if (!override_dir.empty()) return override_dir;
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored, else the data
    // would follow the working directory around.
    std::string xdg = env_or_empty("XDG_DATA_HOME");
    if (!xdg.empty() && xdg.front() == '/') return xdg + "/ridgeline";
    // A relative HOME is ignored for the same reason; the account's home folder stands in.
    std::string home = env_or_empty("HOME");
    if (home.empty() || home.front() != '/') {
        home.clear();
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty() || home.front() != '/') return "";
    return home + "/.local/share/ridgeline";
}

}  // namespace engine
