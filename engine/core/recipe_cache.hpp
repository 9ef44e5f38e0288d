#pragma once
// Things made by code from small recipe files (sounds, sprites): content/<folder>/NAME.yaml,
// made once and kept by name. Names stay inside their folder.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/core/data.hpp"
#include "engine/core/errors.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

/// The folder recipes are read from: the runtime's content folder, else
/// $RIDGELINE_SOURCE_DIR/content, else ./content.
std::string recipe_root();

/// Reads content/<folder>/NAME.yaml for a recipe name; throws ContentError "no <kind> recipe
/// named 'NAME'" for a missing file or a name that would leave the folder.
Data read_recipe(std::string_view folder, std::string_view kind, std::string_view name);

namespace recipe_detail {
/// Reads recipe values, which never hold references.
class PlainContext : public LoadContext {
  public:
    Object* resolve_object(const std::string&, const Data& where) override {
        where.fail("a recipe holds no object references");
    }
    void check_template(const std::string&, const Data& where) override {
        where.fail("a recipe holds no template references");
    }
    void defer(std::function<void()> fn) override { fn(); }
};

/// The value under key of a recipe map, or fallback when the key is absent.
template <class T>
T value_or(const Data& map, const char* key, T fallback) {
    const Data* d = map.find(key);
    if (!d) return fallback;
    PlainContext ctx;
    T v = fallback;
    Codec<T>::read(*d, v, ctx);
    return v;
}
}  // namespace recipe_detail

/// A cache of things made from recipes, by name. T has a `name` member.
template <class T>
class RecipeCache {
  public:
    using Ptr = std::shared_ptr<T>;
    using Maker = std::function<Ptr(const Data& recipe, const std::string& name)>;

    RecipeCache(std::string folder, std::string kind, Maker make)
        : folder_(std::move(folder)), kind_(std::move(kind)), make_(std::move(make)) {}

    /// The thing named name, made from its recipe the first time.
    Ptr load(std::string_view name) {
        {
            std::lock_guard lock(mutex_);
            if (auto it = by_name_.find(name); it != by_name_.end()) return it->second;
        }
        Ptr made = make_(read_recipe(folder_, kind_, name), std::string(name));
        std::lock_guard lock(mutex_);
        return by_name_.emplace(std::string(name), made).first->second;
    }
    /// Keeps a thing under name (it takes the name).
    void put(const std::string& name, Ptr p) {
        std::lock_guard lock(mutex_);
        if (p) p->name = name;
        by_name_[name] = std::move(p);
    }
    /// Forgets everything made so far.
    void clear() {
        std::lock_guard lock(mutex_);
        by_name_.clear();
    }

  private:
    std::string folder_;
    std::string kind_;
    Maker make_;
    std::mutex mutex_;
    std::map<std::string, Ptr, std::less<>> by_name_;
};

/// Reads a recipe reference field: null/empty for none, else a name loaded through load.
/// A missing recipe fails at the field's line.
template <class Ptr, class Load>
void read_recipe_ref(const Data& d, Ptr& v, const char* expected, Load load) {
    v.reset();
    if (d.is_null() ||
        (d.is_scalar() && (d.scalar.empty() || d.scalar == "null" || d.scalar == "~")))
        return;
    if (!d.is_scalar()) d.fail(expected);
    try {
        v = load(d.scalar);
    } catch (const ContentError& e) {
        d.fail(e.what());
    }
}

}  // namespace engine
