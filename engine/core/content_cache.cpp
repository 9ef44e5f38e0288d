/*
 * Keeps parsed data trees, records of passed sets and ready-made bytes on disk, in files named by
 * the hex digest of their key. Each build key has its own folder, and every entry starts with a
 * header that read_entry() checks field by field against what write_entry() puts there. Whatever
 * does not match reads as a miss, and a failed write is not reported, so callers must always be
 * able to do the work again. Old entries are cleared out when a pass is recorded, not when data is
 * stored.
 */
#include "engine/core/content_cache.hpp"

#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/file_read.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

namespace fs = std::filesystem;

// --- digests ----------------------------------------------------------------------------------

Digest digest_of(std::string_view bytes) {
    // SHA-256 writes 32 bytes here, so Digest must have room for them.
    Digest d{};
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d.data(), &n, EVP_sha256(), nullptr);
    return d;
}

std::string hex_of(const Digest& d) {
    static const char* kHex = "0123456789abcdef";
    std::string s;
    s.reserve(d.size() * 2);
    for (std::uint8_t b : d) {
        // High half first, so the byte 0xa7 becomes "a7".
        s += kHex[b >> 4];
        s += kHex[b & 15];
    }
    return s;
}

namespace {

void put_u32(std::string& out, std::uint32_t v) {
    // Low byte first whatever the machine's own order: 258 is written as 02 01 00 00.
    // Reader::number() relies on this.
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void put_text(std::string& out, std::string_view s) {
    put_u32(out, static_cast<std::uint32_t>(s.size()));
    out.append(s);
}

/// Reads little-endian numbers and texts from bytes; any read past the end fails the reader,
/// and every read after that returns zeros.
class Reader {
  public:
    // Only a view is kept, and raw() and text() return views into the same bytes, so the buffer
    // must outlive the reader and its results.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    bool at_end() const { return pos_ == bytes_.size(); }
    size_t left() const { return bytes_.size() - pos_; }

    std::uint64_t number(int bytes) {
        if (!take(static_cast<size_t>(bytes))) return 0;
        std::uint64_t v = 0;
        // take() has already moved pos_ past the number, hence the indexing back from it.
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[pos_ - bytes + i]))
                 << (8 * i);
        return v;
    }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::string_view raw(size_t n) {
        if (!take(n)) return {};
        return bytes_.substr(pos_ - n, n);
    }
    std::string_view text() { return raw(u32()); }
    void fail() { ok_ = false; }

  private:
    bool take(size_t n) {
        // Comparing n with what is left, rather than pos_ + n with the size, cannot overflow on a
        // huge length read from a damaged file.
        if (!ok_ || n > left()) {
            ok_ = false;
            return false;
        }
        pos_ += n;
        return true;
    }
    std::string_view bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

DigestBuilder& DigestBuilder::add(std::string_view part) {
    // The length in front of each part keeps the boundaries in the digest: "ab", "c" and "a", "bc"
    // would otherwise give the same bytes.
    put_u64(buffer_, part.size());
    buffer_.append(part);
    return *this;
}

// --- the parsed form of a file ------------------------------------------------------------------

namespace {

// Deeper than the parser lets a file nest, so that every tree it makes encodes, and shallow
// enough to decode by recursion.
constexpr int kMaxDecodeDepth = 256;
// The fewest bytes a node can take (kind and line; a null node has nothing more).
constexpr size_t kMinNodeBytes = 5;

// Writes a kind byte, four bytes of line number, then the content; a scalar "ok" takes 1 + 4 + 4 +
// 2 = 11 bytes. The kind is stored as the enum's numeric value, so renumbering Data::Kind changes
// the format. The file name is left out, and decode_node() takes it from its caller. Lists and
// maps keep their order.
void encode_node(const Data& d, std::string& out) {
    out += static_cast<char>(d.kind);
    put_u32(out, static_cast<std::uint32_t>(d.line));
    switch (d.kind) {
        case Data::Kind::Null:
            break;
        case Data::Kind::Scalar:
            put_text(out, d.scalar);
            break;
        case Data::Kind::List:
            put_u32(out, static_cast<std::uint32_t>(d.items.size()));
            for (const Data& item : d.items) encode_node(item, out);
            break;
        case Data::Kind::Map:
            put_u32(out, static_cast<std::uint32_t>(d.entries.size()));
            for (const auto& [key, value] : d.entries) {
                put_text(out, key);
                encode_node(value, out);
            }
            break;
    }
}

bool decode_node(Reader& in, Data& d, const std::string& file, int depth) {
    // Bounds the recursion when the bytes are damaged; the root is depth 0.
    if (depth > kMaxDecodeDepth) return false;
    const auto kind = static_cast<std::uint8_t>(in.number(1));
    d.line = static_cast<int>(in.u32());
    d.file = file;
    // A stored line above the int range comes out negative after the cast and is refused here.
    if (!in.ok() || d.line < 0) return false;
    switch (kind) {
        case static_cast<std::uint8_t>(Data::Kind::Null):
            d.kind = Data::Kind::Null;
            return true;
        case static_cast<std::uint8_t>(Data::Kind::Scalar):
            d.kind = Data::Kind::Scalar;
            d.scalar = std::string(in.text());
            return in.ok();
        case static_cast<std::uint8_t>(Data::Kind::List): {
            d.kind = Data::Kind::List;
            const std::uint32_t n = in.u32();
            // Checked before the resize, so that a damaged count cannot ask for a huge allocation:
            // with 50 bytes left, at most 10 items are believed.
            if (!in.ok() || n > in.left() / kMinNodeBytes) return false;
            d.items.resize(n);
            for (Data& item : d.items)
                if (!decode_node(in, item, file, depth + 1)) return false;
            return true;
        }
        case static_cast<std::uint8_t>(Data::Kind::Map): {
            d.kind = Data::Kind::Map;
            const std::uint32_t n = in.u32();
            // An entry also carries the four-byte length of its key, so it takes at least 9 bytes,
            // and 90 bytes left allow at most 10 entries.
            if (!in.ok() || n > in.left() / (kMinNodeBytes + 4)) return false;
            d.entries.resize(n);
            for (auto& [key, value] : d.entries) {
                key = std::string(in.text());
                if (!in.ok() || !decode_node(in, value, file, depth + 1)) return false;
            }
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

std::string encode_data(const Data& d) {
    std::string out;
    encode_node(d, out);
    return out;
}

std::optional<Data> decode_data(std::string_view bytes, const std::string& file) {
    Reader in(bytes);
    Data d;
    // Bytes left over after the root node also make the decode fail; a valid encoding is used up
    // exactly.
    if (!decode_node(in, d, file, 0) || !in.ok() || !in.at_end()) return std::nullopt;
    return d;
}

// --- entries ------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kMagic = "RLCC";
// read_entry() refuses any other number, so a change to the entry layout needs a new value here.
constexpr std::uint32_t kFormat = 1;
// The kind letters stand in the header as well as being implied by the file suffix, so an entry of
// one kind is not accepted as another even under the wrong name.
constexpr char kParsed = 'D';
constexpr char kChecked = 'C';
constexpr char kMade = 'M';
/// The size of a file, or of everything in a folder.
std::uintmax_t bytes_in(const fs::path& p) {
    // Errors are swallowed: an unreadable file counts as 0, and a walk that fails part-way returns
    // what it had added up so far.
    std::error_code ec;
    if (!fs::is_directory(p, ec)) {
        const auto n = fs::file_size(p, ec);
        return ec ? 0 : n;
    }
    std::uintmax_t total = 0;
    for (auto it = fs::recursive_directory_iterator(p, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code e2;
        if (it->is_regular_file(e2)) {
            const auto n = it->file_size(e2);
            if (!e2) total += n;
        }
    }
    return total;
}

/// Removes the oldest entries of dir beyond keep of them, or beyond bytes together with spare
/// (kept whatever its size, and not counted among the keep: the folder of this build, the
/// record of the pass just made). Best effort: another process may be at it.
void prune(const fs::path& dir, size_t keep, std::uintmax_t bytes, const fs::path& spare = {}) {
    std::error_code ec;
    struct Found {
        fs::file_time_type time;
        fs::path path;
    };
    std::vector<Found> found;
    for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        // Paths are compared by their spelling, not by what they refer to, so spare has to be
        // built from the same dir string that is listed here.
        if (it->path() == spare) continue;
        std::error_code e2;
        const auto t = fs::last_write_time(it->path(), e2);
        if (!e2) found.push_back(Found{t, it->path()});
    }
    // Newest first.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b) { return a.time > b.time; });
    std::uintmax_t total = spare.empty() ? 0 : bytes_in(spare);
    size_t kept = 0;
    for (const Found& f : found) {
        const std::uintmax_t size = bytes_in(f.path);
        // An entry that does not fit is removed, but the walk goes on, so a smaller, older one may
        // still stay. With a limit of 100 bytes and sizes 60, 50 and 30 from newest to oldest, 60
        // is kept, 50 goes and 30 is kept.
        if (kept < keep && total + size <= bytes) {
            ++kept;
            total += size;
        } else {
            fs::remove_all(f.path, ec);
        }
    }
}

}  // namespace

// The folder name is just the first 16 hex digits of the key's digest, so the full key is repeated
// in each entry to settle a clash. The digest is taken from the member because the parameter has
// been moved from by then, which requires build_key_ to be declared before folder_.
ContentCache::ContentCache(std::string dir, std::string build_key, Limits limits)
    : build_key_(std::move(build_key)),
      limits_(limits),
      folder_(dir + "/" + hex_of(digest_of(build_key_)).substr(0, 16)) {}

// Reads the header in the order write_entry() lays it down: magic, format, kind, build key,
// payload length, payload digest. The two must change together.
std::optional<std::string> ContentCache::read_entry(const std::string& name, char kind) const {
    FileRead file = read_regular_file(folder_ + "/" + name);
    if (!file.ok) return std::nullopt;
    Reader in(file.bytes);
    if (in.raw(kMagic.size()) != kMagic || in.u32() != kFormat) return std::nullopt;
    if (static_cast<char>(in.number(1)) != kind || in.text() != build_key_) return std::nullopt;
    const std::uint64_t length = in.number(8);
    const std::string_view digest = in.raw(Digest{}.size());
    // The length must match the remaining bytes exactly, so a cut-off or extended file is a miss
    // before anything is hashed.
    if (!in.ok() || length != in.left()) return std::nullopt;
    const std::string_view payload = in.raw(static_cast<size_t>(length));
    const Digest actual = digest_of(payload);
    if (!in.ok() || std::memcmp(actual.data(), digest.data(), actual.size()) != 0)
        return std::nullopt;
    // Copied out because payload is a view into file.bytes, which ends with this call.
    return std::string(payload);
}

void ContentCache::write_entry(const std::string& name, char kind, std::string_view payload) const {
    std::string out(kMagic);
    put_u32(out, kFormat);
    out += kind;
    put_text(out, build_key_);
    put_u64(out, payload.size());
    const Digest d = digest_of(payload);
    out.append(reinterpret_cast<const char*>(d.data()), d.size());
    out.append(payload);
    // Written beside the entry, then renamed over it: a reader never sees half an entry.
    static std::atomic<unsigned> serial{0};
    // The result is not looked at: if the folder is missing, opening the temporary file fails
    // below and the write is given up.
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // The process id and the serial keep concurrent writers off each other's temporary file. It
    // lies in the entry's own folder, so the rename stays within one file system.
    const std::string tmp = folder_ + "/." + name + "." + std::to_string(getpid()) + "." +
                            std::to_string(serial++) + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size()))) {
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, folder_ + "/" + name, ec);
    // After a failed rename an earlier entry of that name is still in place, and only the
    // temporary file has to go.
    if (ec) fs::remove(tmp, ec);
}

std::optional<Data> ContentCache::load(const Digest& key, const std::string& file) const {
    const auto payload = read_entry(hex_of(key) + ".data", kParsed);
    if (!payload) return std::nullopt;
    // The file name is only stamped on the decoded nodes, so it plays no part in finding the
    // entry.
    return decode_data(*payload, file);
}

void ContentCache::store(const Digest& key, const Data& parsed) const {
    write_entry(hex_of(key) + ".data", kParsed, encode_data(parsed));
}

bool ContentCache::passed(const Digest& set) const {
    const auto payload = read_entry(hex_of(set) + ".checked", kChecked);
    // The payload is the set's own digest, so a record that ended up under another set's name does
    // not count as a pass.
    return payload && payload->size() == set.size() &&
           std::memcmp(payload->data(), set.data(), set.size()) == 0;
}

void ContentCache::mark_passed(const Digest& set) const {
    // Written before pruning, so that the new record's size is already part of the total its
    // folder is measured by.
    write_entry(hex_of(set) + ".checked", kChecked,
                std::string_view(reinterpret_cast<const char*>(set.data()), set.size()));
    // Keep the cache small: old content sets' entries, and other builds' folders, go.
    prune(folder_, limits_.entries, limits_.build_bytes, folder_ + "/" + hex_of(set) + ".checked");
    // Here each candidate is a whole folder, ranked by its own modification time, which moves when
    // entries are added, renamed or removed in it. This build's folder is spared but still uses up
    // part of all_bytes.
    prune(fs::path(folder_).parent_path(), limits_.other_builds, limits_.all_bytes, folder_);
}

std::optional<std::string> ContentCache::load_made(const Digest& key) const {
    return read_entry(hex_of(key) + ".made", kMade);
}

void ContentCache::store_made(const Digest& key, std::string_view bytes) const {
    // The bytes are stored as given, with no encoding step; load_made() vouches for their digest
    // but not for their meaning.
    write_entry(hex_of(key) + ".made", kMade, bytes);
}

// Builds a key that changes when the running executable is replaced or when the registered classes
// differ, so entries from before such a change land in another folder. Registration must be
// finished before the call, since classes added later are not counted.
std::string default_build_key() {
    DigestBuilder key;
    key.add("ridgeline content cache");
    struct stat st {};
    // stat follows the link to the executable itself. If it fails, the key rests on the registered
    // classes alone.
    if (stat("/proc/self/exe", &st) == 0) {
        key.add(std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec));
    }
    for (const TypeInfo* t : TypeRegistry::global().all()) {
        key.add(t->name).add(t->base_name).add(t->is_static_holder ? "static" : "component");
        // The "field", "op" and "message" labels keep members of different sorts apart, so turning
        // a field into a message of the same name still changes the key.
        for (const FieldInfo& f : t->fields) key.add("field").add(f.name);
        // The argument kind goes in as a number, with a question mark when it is optional: kind 2
        // gives "2" or "2?".
        for (const OpInfo& o : t->ops)
            key.add("op").add(o.name).add(std::to_string(static_cast<int>(o.arg)) +
                                          (o.arg_optional ? "?" : ""));
        for (const MessageInfo& m : t->messages) key.add("message").add(m.name);
    }
    return hex_of(key.finish());
}

}  // namespace engine
