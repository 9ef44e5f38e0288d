#include "engine/core/handle.hpp"

#include <vector>

#include "engine/core/object.hpp"

namespace engine {
namespace handles {
namespace {

struct Slot {
    void* ptr = nullptr;
    std::uint32_t generation = 0;
    Kind kind = Kind::Object;
};

struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so id 0 stays null
    std::vector<std::uint32_t> free_list;
};

// Never destroyed: objects still alive at process exit are freed after every other static,
// and their handles must still find the table then. Inlined: every reference goes through it.
[[gnu::always_inline]] inline Table& table() {
    static Table* t = new Table;
    return *t;
}

}  // namespace

Id add(void* p, Kind kind) {
    Table& t = table();
    std::uint32_t index;
    if (!t.free_list.empty()) {
        index = t.free_list.back();
        t.free_list.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.push_back(Slot{});
    }
    Slot& s = t.slots[index];
    s.ptr = p;
    s.kind = kind;
    ++s.generation;
    return (static_cast<Id>(s.generation) << 32) | index;
}

void remove(Id id) {
    Table& t = table();
    const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    const auto gen = static_cast<std::uint32_t>(id >> 32);
    if (index == 0 || index >= t.slots.size()) return;
    Slot& s = t.slots[index];
    if (s.generation != gen || !s.ptr) return;
    s.ptr = nullptr;
    t.free_list.push_back(index);
}

void* lookup(Id id, Kind kind) {
    if (id == 0) return nullptr;
    Table& t = table();
    const auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    const auto gen = static_cast<std::uint32_t>(id >> 32);
    if (index >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[index];
    if (s.generation != gen || s.kind != kind) return nullptr;
    return s.ptr;
}

}  // namespace handles

ObjectRef::ObjectRef(Object* o) : id_(o ? o->id() : 0) {}

Object& ObjectRef::deref() const {
    Object* o = get();
    if (!o) throw MissingReference(id_ == 0 ? "unset object reference" : "destroyed object");
    return *o;
}

void throw_missing_component(const char* type_name) {
    throw MissingReference(std::string("missing ") + type_name + " reference");
}

}  // namespace engine
