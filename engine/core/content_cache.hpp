#pragma once
// The cache of checked content, kept in a folder of the user's cache (the game uses
// $XDG_CACHE_HOME/ridgeline/content). Two kinds of entry, both keyed by digests and by the
// build, so that a changed file, another build or another content folder never meets a stale
// entry:
//   - the parsed form of one content file, by the digest of its name and bytes: reading it
//     back skips the YAML parser, the slow part of start-up;
//   - a record that one content set (the digests of every scene and template and the build list)
//     passed the full content check under this build: with it, start-up skips the check.
// Nothing in the cache is trusted: every entry carries the digest of its own bytes and is read
// by a decoder that checks every length against what is left. An entry that does not read back
// exactly (cut short, damaged, written by another build) counts as missing, and the entry is
// written again once the content has been parsed and checked the long way.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/data.hpp"

namespace engine {

using Digest = std::array<std::uint8_t, 32>;

/// SHA-256 of bytes.
Digest digest_of(std::string_view bytes);
/// Lower-case hexadecimal text of a digest.
std::string hex_of(const Digest& d);

/// Digests fed one after the other, each part length-prefixed (so "ab"+"c" and "a"+"bc" differ).
class DigestBuilder {
  public:
    DigestBuilder& add(std::string_view part);
    DigestBuilder& add(const Digest& d) {
        return add(std::string_view(reinterpret_cast<const char*>(d.data()), d.size()));
    }
    Digest finish() const { return digest_of(buffer_); }

  private:
    std::string buffer_;
};

/// The parsed form of a file in bytes, and back. decode_data returns nothing for bytes that
/// are not exactly an encoded tree (every node of the result carries the file label given).
std::string encode_data(const Data& d);
std::optional<Data> decode_data(std::string_view bytes, const std::string& file);

/// How much is kept. Once a content set has passed, the oldest entries of this build beyond
/// entries or build_bytes go, then the oldest other builds' folders beyond other_builds, or
/// beyond all_bytes with this build's folder (a level's collision trees and ground come to
/// some 80 MB a build, and every build of the game is another build).
struct ContentCacheLimits {
    size_t entries = 1024;
    std::uintmax_t build_bytes = 256u << 20;
    size_t other_builds = 3;
    std::uintmax_t all_bytes = 320u << 20;
};

class ContentCache {
  public:
    using Limits = ContentCacheLimits;

    /// A cache in dir for the build named by build_key (the folder is made when first written).
    ContentCache(std::string dir, std::string build_key, Limits limits = Limits());

    /// The parsed form of the file labelled file with that name-and-bytes digest, when an
    /// intact entry exists.
    std::optional<Data> load(const Digest& key, const std::string& file) const;
    /// Writes the parsed form (atomically: a reader sees the old entry, the new one or none).
    void store(const Digest& key, const Data& parsed) const;
    /// True when the content set with that digest passed the full check under this build.
    bool passed(const Digest& set) const;
    void mark_passed(const Digest& set) const;
    /// Bytes made from content (a collision tree, a ground) kept under a key of the maker's
    /// choosing (the digest of what they were made from), when an intact entry exists. The
    /// bytes are only known to be those stored under this build: a reader checks what it needs.
    std::optional<std::string> load_made(const Digest& key) const;
    void store_made(const Digest& key, std::string_view bytes) const;

    /// The folder of this build's entries.
    const std::string& folder() const { return folder_; }

  private:
    std::optional<std::string> read_entry(const std::string& name, char kind) const;
    void write_entry(const std::string& name, char kind, std::string_view payload) const;

    std::string build_key_;
    Limits limits_;
    std::string folder_;
};

/// The cache the runtime keeps content in (Runtime::set_content_cache), or nullptr.
const ContentCache* content_cache_in_use();

/// The default build key: what tells one build of the game from another (the running
/// executable file, and the classes, fields, operations and messages it registers).
std::string default_build_key();

}  // namespace engine
