#pragma once
// The digest of a content folder: SHA-256 over every file's path (relative to the folder) and
// bytes, in path order. A replay names the content it was played with by it.
#include <optional>
#include <string>

namespace app {

/// The digest as 64 hexadecimal digits; nullopt when a file cannot be read.
std::optional<std::string> content_digest(const std::string& content_dir);

}  // namespace app
