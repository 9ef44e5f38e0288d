#pragma once
// Private to engine/core: the hooks through which objects and components tell the runtime
// about structural changes.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/data.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"

namespace engine::internal {

/// The object's activity in the hierarchy changed (now_active); runs the creation, enable
/// and disable steps of its subtree and stops routines on deactivation.
void activity_changed(Object& o, bool now_active);
/// A component was attached to an object (outside a scene build: runs its steps now).
void component_added(Component& c);
/// The component's enabled flag changed: runs its enable or disable step when that changes
/// whether it is live.
void enabled_changed(Component& c);
/// The component is being freed: it leaves every frame pass at once.
void component_freed(Component& c);
void add_root(Object& o);
void remove_root(Object& o);

}  // namespace engine::internal

namespace engine {

struct Invocation {
    Id component = 0;
    std::string op;
    const OpInfo* info = nullptr;  // op resolved when it was asked for (nullptr: not found)
    bool resolved = false;         // false when the class was not registered then
    double due = 0.0;
    bool real_time = false;
    long frame = 0;  // frame in which it was asked for: it never runs in that frame
    std::uint64_t seq = 0;
};

struct RoutineSlot {
    Id component = 0;
    Routine::Handle handle;
};

struct TimedDestroy {
    Id object = 0;
    double due = 0.0;
};

/// The frame passes that call a per-frame callback, in the order of the bits of
/// Component::frame_callbacks().
enum Pass { kUpdatePass, kLatePass, kFixedPass, kGuiPass, kPassCount };

/// The components one frame pass calls: started, live and of a class with the pass's callback,
/// in creation order. A component knows its slot (Component::pass_slot_), so leaving costs one
/// store: the slot is emptied, never filled from elsewhere, which keeps the order and lets a
/// pass under way skip it. A component that joins is appended when it is the newest so far,
/// else it waits in `arriving`; both the holes and the arrivals are worked in by tidy(),
/// between passes only. A pass under way never sees a component that joined during it.
class PassList {
public:
    void join(Component& c, Pass p);
    void leave(Component& c, Pass p);
    /// Merges the arrivals in creation order and closes the holes when there are enough to
    /// cost more than a pass over them (never during a pass).
    void tidy(Pass p);
    void clear();
    const std::vector<Component*>& slots() const { return slots_; }

private:
    std::vector<Component*> slots_;     // nullptr: a component left here since the last tidy
    std::vector<Component*> arriving_;  // joined out of creation order; nullptr: left again
    std::uint64_t newest_ = 0;          // creation order of the last one appended
    size_t holes_ = 0;
    size_t arrivals_ = 0;
};

struct Runtime::Impl {
    std::vector<std::unique_ptr<Object>> objects;  // creation order
    std::vector<ObjectRef> roots;
    std::vector<Id> start_queue;     // became live, not started yet
    std::uint64_t next_order = 1;    // creation order of the next component registered
    std::vector<Invocation> invocations;
    std::uint64_t next_seq = 1;
    std::vector<RoutineSlot> routines;
    std::vector<TimedDestroy> timed_destroys;
    std::vector<Id> destroy_queue;
    std::set<std::string> logged_failures;
    std::map<std::string, Data, std::less<>> registered_templates;  // process-wide
    std::map<std::string, Data, std::less<>> scene_templates;       // this scene's own
    std::map<std::string, Data, std::less<>> template_cache;        // parsed files
    int building = 0;  // > 0 while a scene or copy is being built: no lifecycle steps yet
    PassList passes[kPassCount];
    std::uint64_t roots_version = 0;  // moves whenever a root is removed
    // Scene files parsed by validate_content(), by file, for the loads that follow.
    std::map<std::string, std::shared_ptr<const Data>, std::less<>> scene_cache;
};

}  // namespace engine
