// Content files through the content cache: parsing, and the full check skipped for a content
// set that passed it under this build before.
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/file_read.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/runtime_internal.hpp"

namespace engine {

namespace {

Digest file_key(const std::string& label, const std::string& bytes) {
    return DigestBuilder().add(label).add(bytes).finish();
}

}  // namespace

void Runtime::set_content_cache(const std::string& dir, const std::string& build_key) {
    if (dir.empty()) {
        impl_->content_cache.reset();
        return;
    }
    impl_->content_cache =
        std::make_unique<ContentCache>(dir, build_key.empty() ? default_build_key() : build_key);
}

Data Runtime::parse_content(const std::string& rel, const std::string& bytes) {
    const std::string label = "content/" + rel;
    const Digest key = file_key(label, bytes);
    impl_->parsed_keys[label] = key;
    ContentCache* cache = impl_->content_cache.get();
    if (!cache) return Data::parse_text(bytes, label);
    if (auto cached = cache->load(key, label)) return std::move(*cached);
    Data parsed = Data::parse_text(bytes, label);
    cache->store(key, parsed);
    return parsed;
}

namespace {

/// The digest of every file of the content set (the build list, its scenes, the template files),
/// by label; nothing when one cannot be read (the check then says which).
std::optional<std::map<std::string, Digest, std::less<>>> content_files(
    const std::string& dir, const std::vector<SceneEntry>& build_list) {
    std::map<std::string, Digest, std::less<>> files;
    const auto add = [&](const std::string& rel) {
        FileRead f = read_regular_file(dir + "/" + rel);
        if (!f.ok) return false;
        files["content/" + rel] = file_key("content/" + rel, f.bytes);
        return true;
    };
    if (!add("build.yaml")) return std::nullopt;
    for (const SceneEntry& e : build_list)
        if (!add(e.file)) return std::nullopt;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir + "/templates", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".yaml" &&
            !add("templates/" + it->path().filename().string()))
            return std::nullopt;
    return files;
}

Digest set_digest(const std::map<std::string, Digest, std::less<>>& files) {
    DigestBuilder d;
    for (const auto& [label, key] : files) d.add(label).add(key);
    return d.finish();
}

}  // namespace

void Runtime::validate_content() {
    ContentCache* cache = impl_->content_cache.get();
    // Templates registered by code are not files: such a set is always checked in full.
    if (!cache || !impl_->registered_templates.empty()) {
        check_content();
        return;
    }
    const auto files = content_files(content_dir_, build_list_);
    const std::optional<Digest> set = files ? std::optional(set_digest(*files)) : std::nullopt;
    if (set && cache->passed(*set)) return;
    check_content();
    // Passed: recorded when the check read exactly these files, as they were digested (a file
    // changed meanwhile, or one reached outside the set, leaves the set to be checked again).
    if (!set || impl_->parsed_keys != *files) return;
    cache->mark_passed(*set);
}

}  // namespace engine
