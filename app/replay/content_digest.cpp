/*
 * Walks a folder tree, sorts the relative paths of its regular files, and feeds each path and its
 * bytes into one digest.
 */
#include "app/replay/content_digest.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/core/content_cache.hpp"
#include "engine/core/file_read.hpp"

namespace app {

std::optional<std::string> content_digest(const std::string& content_dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> files;
    for (fs::recursive_directory_iterator it(content_dir, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file(ec))
            files.push_back(fs::relative(it->path(), content_dir, ec).generic_string());
    if (ec) return std::nullopt;
    // Directory order is unspecified, so without the sort the same content could give different
    // digests on two machines.
    std::sort(files.begin(), files.end());
    // Every file's name and bytes, each part length-prefixed (the content cache's digests).
    engine::DigestBuilder digest;
    for (const std::string& name : files) {
        const engine::FileRead file = engine::read_regular_file(content_dir + "/" + name);
        if (!file.ok) return std::nullopt;
        // The name counts as well as the bytes, so renaming a file changes the digest.
        digest.add(name).add(file.bytes);
    }
    return engine::hex_of(digest.finish());
}

}  // namespace app
