#pragma once
// Private to engine/core: the hooks through which objects and components tell the runtime
// about structural changes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/content_cache.hpp"
#include "engine/core/data.hpp"
#include "engine/core/name.hpp"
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

/// A delayed call by name, resolved when it was asked for.
struct Invocation {
    double due = 0.0;       // on its clock (scaled or real time)
    std::uint64_t seq = 0;  // order in which the calls were asked for
    Id component = 0;
    const OpInfo* info = nullptr;  // the operation (nullptr: the class has none of that name)
    Name op;
    long frame = 0;         // frame in which it was asked for: it never runs in that frame
    bool resolved = false;  // false when the class was not registered then
    bool real_time = false;
};

/// The delayed calls of one clock, ordered by due time, then by the order in which they were
/// asked for. Calls mostly arrive in that order (a call of 0 s, calls of one delay asked for
/// in turn): those are appended to a sorted run and leave it from the front; a call that would
/// break the run's order goes into a binary heap instead. The next call is the earlier of the
/// run's front and the heap's top, so each call costs O(1) in the usual case and O(log n)
/// otherwise.
class CallQueue {
  public:
    /// Queues a call. Its fields are written straight into the queue's storage: this is the
    /// hot path of every delayed call, and a copy of a call just built on the stack stalls.
    void push(double due, std::uint64_t seq, Id component, const OpInfo* info, Name op, long frame,
              bool resolved, bool real_time) {
        const bool in_order = head_ == run_.size() || due >= run_.back().due;  // seq only grows
        Invocation& inv = in_order ? run_.emplace_back() : heap_.emplace_back();
        inv.due = due;
        inv.seq = seq;
        inv.component = component;
        inv.info = info;
        inv.op = op;
        inv.frame = frame;
        inv.resolved = resolved;
        inv.real_time = real_time;
        if (!in_order) std::push_heap(heap_.begin(), heap_.end(), Later{});
    }
    void push(const Invocation& inv) {
        push(inv.due, inv.seq, inv.component, inv.info, inv.op, inv.frame, inv.resolved,
             inv.real_time);
    }
    bool empty() const { return head_ == run_.size() && heap_.empty(); }
    /// The next call (the queue must not be empty).
    const Invocation& top() const { return from_run() ? run_[head_] : heap_.front(); }
    /// Removes the next call (the queue must not be empty).
    void drop_top() {
        if (from_run()) {
            if (++head_ == run_.size()) {
                run_.clear();
                head_ = 0;
            }
            return;
        }
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        heap_.pop_back();
    }
    /// Drops every call that gone(call) holds for.
    template <class Pred>
    void remove_if(Pred gone) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
        std::erase_if(run_, gone);  // keeps the run's order
        const auto n = heap_.size();
        std::erase_if(heap_, gone);
        if (heap_.size() != n) std::make_heap(heap_.begin(), heap_.end(), Later{});
    }
    template <class Pred>
    bool any(Pred p) const {
        return std::any_of(run_.begin() + static_cast<std::ptrdiff_t>(head_), run_.end(), p) ||
               std::any_of(heap_.begin(), heap_.end(), p);
    }
    void clear() {
        run_.clear();
        heap_.clear();
        head_ = 0;
    }

  private:
    struct Later {
        bool operator()(const Invocation& a, const Invocation& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    bool from_run() const {
        if (head_ == run_.size()) return false;
        return heap_.empty() || !Later{}(run_[head_], heap_.front());
    }
    std::vector<Invocation> run_;  // sorted; run_[head_] is its next call
    size_t head_ = 0;
    std::vector<Invocation> heap_;  // calls that came out of order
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
    std::vector<Id> start_queue;         // became live, not started yet
    std::uint64_t next_order = 1;        // creation order of the next component registered
    CallQueue scaled_calls, real_calls;  // delayed calls, by clock
    std::vector<Invocation> due_calls, held_calls;  // run_invocations' working lists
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
    PassList passes[kPassCount];
    std::uint64_t roots_version = 0;  // moves whenever a root is removed
    // The content cache (nullptr: none), and the digest of each content file parsed since the
    // content folder was set, by label ("content/scenes/x.yaml").
    std::unique_ptr<ContentCache> content_cache;
    std::map<std::string, Digest, std::less<>> parsed_keys;
    // Scene files parsed by validate_content(), by file, for the loads that follow.
    std::map<std::string, std::shared_ptr<const Data>, std::less<>> scene_cache;
};

}  // namespace engine
