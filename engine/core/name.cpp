/*
 * Interns text in one process-wide table: a name's id is its index in texts, and ids maps the text
 * back to that index. The constructor adds unknown text, while find() only looks.
 */
#include "engine/core/name.hpp"

#include <deque>
#include <functional>
#include <unordered_map>

namespace engine {
namespace {

// With is_transparent, ids can be searched by string_view without building a std::string.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

struct SymbolTable {
    std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> ids;
    // Slot 0 holds the empty string, so id 0 yields empty text and the first interned text gets id
    // 1.
    std::deque<std::string> texts{std::string()};  // by id; deque: texts never move
};

SymbolTable& table() {
    static auto* t = new SymbolTable;  // names outlive every static that holds one
    return *t;
}

}  // namespace

Name::Name(std::string_view text) {
    if (text.empty()) return;
    SymbolTable& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) {
        id_ = it->second;
        return;
    }
    id_ = static_cast<std::uint32_t>(t.texts.size());
    t.texts.emplace_back(text);
    t.ids.emplace(t.texts.back(), id_);
}

Name Name::find(std::string_view text) {
    Name n;
    SymbolTable& t = table();
    if (auto it = t.ids.find(text); it != t.ids.end()) n.id_ = it->second;
    return n;
}

const std::string& Name::text() const {
    return table().texts[id_];
}

}  // namespace engine
