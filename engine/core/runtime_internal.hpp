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
void add_root(Object& o);
void remove_root(Object& o);
/// Which components the frame passes visit changed (a component became or stopped being live,
/// or appeared): the pass lists are rebuilt before the next pass.
void passes_changed();
/// Components freed so far: a pass that sees it move re-checks its entries through their ids.
extern std::uint64_t components_freed;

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

/// A component visited by a frame pass; the id guards against one freed during the pass.
struct PassEntry {
    Component* component = nullptr;
    Id id = 0;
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
    std::vector<std::string> templates_open;  // being copied now, outermost first
    int building = 0;  // > 0 while a scene or copy is being built: no lifecycle steps yet
    // Live components of each frame pass, in creation order; rebuilt between passes when
    // passes_dirty. The update list also holds live components not started yet.
    std::vector<PassEntry> update_pass, late_pass, fixed_pass, gui_pass;
    bool passes_dirty = true;
    std::uint64_t roots_version = 0;  // moves whenever a root is removed
    // Scene files parsed by validate_content(), by file, for the loads that follow.
    std::map<std::string, std::shared_ptr<const Data>, std::less<>> scene_cache;
};

}  // namespace engine
