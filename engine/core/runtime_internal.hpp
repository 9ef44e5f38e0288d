#pragma once
// Private to engine/core: the hooks through which objects and components tell the runtime
// about structural changes.
#include <map>
#include <set>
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
void add_root(Object& o);
void remove_root(Object& o);

}  // namespace engine::internal

namespace engine {

struct Invocation {
    Id component = 0;
    std::string op;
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

struct Runtime::Impl {
    std::vector<std::unique_ptr<Object>> objects;  // creation order
    std::vector<ObjectRef> roots;
    std::vector<Id> components;      // creation order, for the per-frame passes
    std::vector<Id> pending_start;   // created, not started yet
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
};

}  // namespace engine
