#pragma once
// A parsed content file: scalars, lists and maps, each node carrying its file and line so that
// an error can name file:line. Scene files, templates and console values all come through here.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct Data {
    enum class Kind { Null, Scalar, List, Map };

    Kind kind = Kind::Null;
    std::string scalar;
    std::vector<Data> items;                            // List
    std::vector<std::pair<std::string, Data>> entries;  // Map, in file order
    std::string file;
    int line = 0;

    // Declared here, defined after the class: the members hold the class itself, and some
    // standard libraries want it complete before they make these.
    Data();
    ~Data();
    Data(const Data&);
    Data(Data&&) noexcept;
    Data& operator=(const Data&);
    Data& operator=(Data&&) noexcept;

    bool is_null() const { return kind == Kind::Null; }
    bool is_scalar() const { return kind == Kind::Scalar; }
    bool is_list() const { return kind == Kind::List; }
    bool is_map() const { return kind == Kind::Map; }
    /// The entry under key of a map, or nullptr.
    const Data* find(std::string_view key) const;
    /// Throws ContentError "file:line: what".
    [[noreturn]] void fail(const std::string& what) const;

    /// Parses a YAML file; throws ContentError on a syntax error or a missing file.
    static Data parse_file(const std::string& path, const std::string& label = "");
    /// Parses YAML text; label names it in errors.
    static Data parse_text(std::string_view text, const std::string& label);
};

inline Data::Data() = default;
inline Data::~Data() = default;
inline Data::Data(const Data&) = default;
inline Data::Data(Data&&) noexcept = default;
inline Data& Data::operator=(const Data&) = default;
inline Data& Data::operator=(Data&&) noexcept = default;

}  // namespace engine
