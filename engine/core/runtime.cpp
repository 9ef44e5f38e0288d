// The runtime. Sections:
//   1. state (Impl)          4. lifecycle steps       7. routines
//   2. platform events       5. the frame             8. scene and template building
//   3. objects               6. delayed calls         9. scene loading
#include "engine/core/runtime.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/input.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime_internal.hpp"

namespace engine {

// --- 1. state ----------------------------------------------------------------------------------

Runtime& Runtime::get() {
    // Never destroyed: the scene's objects would otherwise be torn down after the statics
    // their components use (the physics world, the mixer) are gone. Call clear_scene() first
    // for an orderly end.
    static Runtime* r = new Runtime;
    return *r;
}

Runtime::Runtime() : impl_(std::make_unique<Impl>()) {}
Runtime::~Runtime() = default;

namespace detail {
double scaled_now() {
    return Runtime::get().time();
}
double real_now() {
    return Runtime::get().real_time();
}
long frame_now() {
    return Runtime::get().frame_count();
}
}  // namespace detail

// --- 2. platform events --------------------------------------------------------------------

namespace {
std::map<int, std::function<void(std::string_view)>>& platform_sinks() {
    static auto* s = new std::map<int, std::function<void(std::string_view)>>;
    return *s;
}
int next_platform_sink = 1;

// Turns an id back into a component, or null when it is gone. Code that runs callbacks keeps ids
// and asks again here, since a callback may have destroyed what a pointer names.
Component* live_component(Id id) {
    return static_cast<Component*>(handles::lookup(id, handles::Kind::Component));
}

Object* live_object(Id id) {
    return static_cast<Object*>(handles::lookup(id, handles::Kind::Object));
}

std::string describe(const Component& c) {
    return c.object().path() + ":" + c.type_name();
}

}  // namespace

void platform_event(std::string_view text) {
    // Sinks may add or remove sinks while they run, so the loop goes over a copy. One removed
    // during the event still receives it, and one added first hears the next.
    auto copy = platform_sinks();
    for (auto& [id, sink] : copy) sink(text);
}

int add_platform_sink(std::function<void(std::string_view)> sink) {
    int id = next_platform_sink++;
    platform_sinks().emplace(id, std::move(sink));
    return id;
}

void remove_platform_sink(int id) {
    platform_sinks().erase(id);
}

// --- 3. objects ----------------------------------------------------------------------------

Object& Runtime::create_object(std::string name, Object* parent) {
    auto o = std::unique_ptr<Object>(new Object());
    ++structure_version_;
    Object& ref = *o;
    ref.name_ = std::move(name);
    impl_->objects.push_back(std::move(o));
    if (parent) {
        // Linked by hand rather than through set_parent(), which would first take the object out
        // of the roots, where it has not been put. It has no components yet, so there is no change
        // of activity to report.
        ref.parent_ = ObjectRef(parent);
        parent->children_.push_back(ObjectRef(&ref));
    } else {
        impl_->roots.push_back(ObjectRef(&ref));
    }
    return ref;
}

std::vector<Object*> Runtime::roots() const {
    std::vector<Object*> v;
    for (auto& r : impl_->roots)
        if (Object* o = r.get()) v.push_back(o);
    return v;
}

std::vector<Object*> Runtime::all_objects() const {
    std::vector<Object*> v;
    v.reserve(impl_->objects.size());
    for (auto& o : impl_->objects) v.push_back(o.get());
    return v;
}

// Several roots may share a name, so when the rest of the path fails under one root, the next of
// that name is tried. Inactive objects are found too, unlike in find().
Object* Runtime::find_path(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (auto& r : impl_->roots) {
        Object* o = r.get();
        if (!o || o->name() != first) continue;
        if (slash == std::string_view::npos) return o;
        if (Object* found = o->find_child(path.substr(slash + 1))) return found;
    }
    return nullptr;
}

Object* Runtime::find(std::string_view name) const {
    for (auto& o : impl_->objects)
        if (o->name() == name && !o->destroy_pending_ && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

Object* Runtime::find_with_tag(std::string_view tag) const {
    for (auto& o : impl_->objects)
        if (o->tag() == tag && !o->destroy_pending_ && o->active_in_hierarchy()) return o.get();
    return nullptr;
}

std::vector<Object*> Runtime::find_all_with_tag(std::string_view tag) const {
    std::vector<Object*> v;
    for (auto& o : impl_->objects)
        if (o->tag() == tag && !o->destroy_pending_ && o->active_in_hierarchy())
            v.push_back(o.get());
    return v;
}

std::vector<Component*> Runtime::find_components_by_type(std::string_view type_name) const {
    std::vector<Component*> v;
    for (auto& o : impl_->objects)
        for (auto& c : o->components())
            for (const TypeInfo* t = &c->type(); t; t = t->base())
                if (t->name == type_name) {
                    v.push_back(c.get());
                    break;
                }
    return v;
}

// With a delay only the id and a due time on the scaled clock are noted: asked at time 10 with a
// delay of 2, it is due at 12, and cancel_destroy() can still drop the entry. Without a delay the
// object is marked and queued once, however often this is called, and stays in place until
// flush_destroys().
void Runtime::destroy(Object& o, float delay) {
    if (delay > 0.0f) {
        impl_->timed_destroys.push_back(TimedDestroy{o.id(), time_ + delay});
        return;
    }
    if (o.destroy_pending_) return;
    o.destroy_pending_ = true;
    impl_->destroy_queue.push_back(o.id());
}

void Runtime::cancel_destroy(Object& o) {
    auto& v = impl_->timed_destroys;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](const TimedDestroy& t) { return t.object == o.id(); }),
            v.end());
}

namespace {

// Parents come before their children, which makes the lifecycle callbacks run from the top of a
// subtree downwards.
void collect_subtree(Object& o, std::vector<Object*>& out) {
    out.push_back(&o);
    for (auto& c : o.children())
        if (Object* child = c.get()) collect_subtree(*child, out);
}

}  // namespace

// --- 4. lifecycle steps ----------------------------------------------------------------------

void Runtime::report_failure(Component& c, const char* callback, const char* what) {
    // Log each distinct failure once, not every frame.
    std::string key = std::to_string(c.id()) + "|" + callback + "|" + what;
    // insert() tells whether the key is new; the message is part of the key, so the same callback
    // failing in another way is logged again.
    if (impl_->logged_failures.insert(key).second)
        log_error(describe(c) + "." + callback + ": " + what);
}

// Keeps a std::exception thrown by one component's callback from ending the loop that called it.
// Other exception types go on to the caller.
void Runtime::guarded(Component& c, const char* callback, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        report_failure(c, callback, e.what());
    }
}

// --- the frame passes' lists --------------------------------------------------------------------

void PassList::join(Component& c, Pass p) {
    // The slot number encodes where the component sits: -1 in no list, 0 and up an index into
    // slots_, -2 and down an index into arriving_. The third arrival is stored as -4, and leave()
    // gets index 2 back from it.
    int& slot = c.pass_slot_[p];
    if (slot != -1) return;
    // A component newer than all seen so far can be appended without breaking the order of slots_.
    // An older one, enabled late or again, waits in arriving_ until tidy() merges it.
    if (c.order_ > newest_) {
        newest_ = c.order_;
        slot = static_cast<int>(slots_.size());
        slots_.push_back(&c);
    } else {
        slot = -2 - static_cast<int>(arriving_.size());
        arriving_.push_back(&c);
        ++arrivals_;
    }
}

void PassList::leave(Component& c, Pass p) {
    int& slot = c.pass_slot_[p];
    if (slot >= 0) {
        // The slot is emptied, not erased: run_pass() may be walking this vector by index, and the
        // indices stored in the other components must stay true.
        slots_[static_cast<size_t>(slot)] = nullptr;
        ++holes_;
    } else if (slot <= -2) {
        arriving_[static_cast<size_t>(-2 - slot)] = nullptr;
        --arrivals_;
    }
    slot = -1;
}

// Brings slots_ back to creation order before a pass: holes are erased, the arrivals sorted by
// themselves and merged in, and each component's index rewritten. With no arrivals, up to one slot
// in eight may stay empty: 2 holes in 16 are left, 3 are closed. It must not run while a pass
// walks the list, as entries move.
void PassList::tidy(Pass p) {
    // A few holes cost a pass less than closing them; an arrival must be worked in.
    if (arrivals_ == 0 && holes_ * 8 <= slots_.size()) {
        arriving_.clear();
        return;
    }
    std::erase(slots_, nullptr);
    const auto middle = static_cast<std::ptrdiff_t>(slots_.size());
    for (Component* c : arriving_)
        if (c) slots_.push_back(c);
    const auto by_order = [](const Component* a, const Component* b) {
        return a->order_ < b->order_;
    };
    std::sort(slots_.begin() + middle, slots_.end(), by_order);
    std::inplace_merge(slots_.begin(), slots_.begin() + middle, slots_.end(), by_order);
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i]->pass_slot_[p] = static_cast<int>(i);
    arriving_.clear();
    arrivals_ = 0;
    holes_ = 0;
}

void PassList::clear() {
    // Resets the component's slots for every pass, not just this one, so the lists have to be
    // cleared together, as reset_for_tests() does.
    for (Component* c : slots_)
        if (c) std::fill(std::begin(c->pass_slot_), std::end(c->pass_slot_), -1);
    for (Component* c : arriving_)
        if (c) std::fill(std::begin(c->pass_slot_), std::end(c->pass_slot_), -1);
    slots_.clear();
    arriving_.clear();
    holes_ = arrivals_ = 0;
}

// --- lifecycle steps and the pass loop
// ------------------------------------------------------------

struct Lifecycle {
    static void join_passes(Runtime& rt, Component& c) {
        for (int p = 0; p < kPassCount; ++p)
            if (c.callbacks_ & (1u << p)) rt.impl_->passes[p].join(c, static_cast<Pass>(p));
    }
    static void leave_passes(Runtime& rt, Component& c) {
        for (int p = 0; p < kPassCount; ++p) rt.impl_->passes[p].leave(c, static_cast<Pass>(p));
    }
    static void create(Runtime& rt, Component& c) {
        if (c.created_ || c.destroyed_) return;
        // Set before the callback, so a nested call returns at once and an on_create that throws
        // is not tried again.
        c.created_ = true;
        rt.guarded(c, "on_create", [&c] { c.on_create(); });
    }
    static void enable(Runtime& rt, Component& c) {
        if (!c.created_ || c.live_ || !c.enabled_ || c.destroyed_) return;
        if (!c.object().active_in_hierarchy()) return;
        c.live_ = true;
        // A component that has not started is queued for on_start and joins no pass yet;
        // start_queued_ keeps it from being queued twice when it is switched off and on before its
        // start. on_enable comes last, with live_ already set, so if the callback switches the
        // component off again, disable() takes effect.
        if (c.started_) {
            join_passes(rt, c);
        } else if (!c.start_queued_) {
            c.start_queued_ = true;
            rt.impl_->start_queue.push_back(c.id());
        }
        rt.guarded(c, "on_enable", [&c] { c.on_enable(); });
    }
    static void disable(Runtime& rt, Component& c) {
        if (!c.live_) return;
        c.live_ = false;
        // Out of the lists before on_disable, so a pass under way skips it even if the callback
        // throws.
        leave_passes(rt, c);
        rt.guarded(c, "on_disable", [&c] { c.on_disable(); });
    }
    static void start(Runtime& rt, Component& c) {
        if (c.started_) return;
        c.started_ = true;
        rt.guarded(c, "on_start", [&c] { c.on_start(); });
        // Passes hold started components only: none of its frame callbacks runs before this.
        if (c.live_) join_passes(rt, c);
    }
    static void destroy(Runtime& rt, Component& c) {
        if (c.destroyed_) return;
        // A live component gets on_disable before on_destroy. destroyed_ then blocks any later
        // create or enable, and a component that never reached on_create gets no on_destroy.
        disable(rt, c);
        const bool was_created = c.created_;
        c.destroyed_ = true;
        if (was_created) rt.guarded(c, "on_destroy", [&c] { c.on_destroy(); });
    }

    /// One frame pass: call(c) for each component of the pass's list, a failure logged and
    /// the pass going on. The list is tidied first; components that join during the pass wait
    /// for the next one, components that leave during it are skipped.
    template <class Call>
    static void run_pass(Runtime& rt, Pass p, const char* callback, Call call) {
        PassList& list = rt.impl_->passes[p];
        list.tidy(p);
        const std::vector<Component*>& slots = list.slots();
        // n is taken once, which leaves out what join() appends meanwhile, and slots refers to the
        // list's own vector, which shows the nulls that leave() writes. Indexing also survives the
        // reallocation an append may cause, where an iterator would not.
        for (size_t i = 0, n = slots.size(); i < n; ++i) {
            Component* c = slots[i];
            if (!c) continue;
            try {
                call(*c);
            } catch (const std::exception& e) {
                rt.report_failure(*c, callback, e.what());
            }
        }
    }
};

namespace internal {

void activity_changed(Object& o, bool now_active) {
    Runtime& rt = Runtime::get();
    std::vector<Object*> subtree;
    collect_subtree(o, subtree);
    if (rt.impl_building()) return;
    if (now_active) {
        rt.create_and_enable(subtree);
    } else {
        for (Object* x : subtree)
            for (auto& c : x->components()) {
                Lifecycle::disable(rt, *c);
                rt.stop_routines(*c);
            }
    }
}

void component_added(Component& c) {
    Runtime& rt = Runtime::get();
    // Registered first, even while building: this gives the component its creation order and its
    // callback bits, which the start queue and the pass lists rely on.
    rt.register_component(c);
    if (rt.impl_building()) return;
    if (c.object().active_in_hierarchy()) {
        Lifecycle::create(rt, c);
        Lifecycle::enable(rt, c);
    }
}

// This leaves the component's routines alone; activity_changed() is what stops them, when the
// object goes inactive.
void enabled_changed(Component& c) {
    Runtime& rt = Runtime::get();
    if (c.enabled())
        Lifecycle::enable(rt, c);
    else
        Lifecycle::disable(rt, c);
}

void component_freed(Component& c) {
    // The lists hold bare pointers, so a component has to leave them before its memory goes.
    Lifecycle::leave_passes(Runtime::get(), c);
}

void add_root(Object& o) {
    Runtime::get().add_root_object(o);
}
void remove_root(Object& o) {
    Runtime::get().remove_root_object(o);
}

}  // namespace internal

void Runtime::create_and_enable(const std::vector<Object*>& objects) {
    // Ids are gathered before any callback runs, because callbacks can add or destroy components.
    // The on_create calls all come before the first on_enable, so in on_enable the rest of the
    // batch has already been through creation.
    std::vector<Id> ids;
    for (Object* o : objects) {
        if (!o->active_in_hierarchy()) continue;
        for (auto& c : o->components()) ids.push_back(c->id());
    }
    for (Id id : ids)
        if (Component* c = live_component(id)) Lifecycle::create(*this, *c);
    for (Id id : ids)
        if (Component* c = live_component(id)) Lifecycle::enable(*this, *c);
}

bool Runtime::impl_building() const {
    return impl_->building > 0;
}

void Runtime::register_component(Component& c) {
    ++structure_version_;
    c.callbacks_ = c.frame_callbacks();
    c.order_ = impl_->next_order++;
}

void Runtime::add_root_object(Object& o) {
    impl_->roots.push_back(ObjectRef(&o));
}

void Runtime::remove_root_object(Object& o) {
    ++impl_->roots_version;
    auto& v = impl_->roots;
    v.erase(std::remove(v.begin(), v.end(), ObjectRef(&o)), v.end());
}

void Runtime::send_message(Object& o, Name name, const std::any& payload) {
    // An inactive object receives nothing. A component without a handler for name is passed over,
    // and a handler that throws std::exception is logged by guarded() while the others still get
    // the message.
    if (!o.active_in_hierarchy()) return;
    // Copy the list: a handler may add components.
    std::vector<Component*> comps;
    for (auto& c : o.components()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!live_component(c->id()) || c->destroyed_) continue;
        const MessageInfo* m = c->type().lookup_message(name);
        if (!m) continue;
        guarded(*c, m->name.c_str(), [&] { m->call(static_cast<void*>(c), payload); });
    }
}

void Runtime::set_time_scale(float s) {
    time_scale_ = s < 0.0f ? 0.0f : s;
}

Runtime::Clocks Runtime::clocks() const {
    return Clocks{time_, real_time_, fixed_accumulator_, time_scale_, frame_};
}

void Runtime::set_clocks(const Clocks& c) {
    time_ = c.time;
    real_time_ = c.real_time;
    fixed_accumulator_ = c.fixed_accumulator;
    set_time_scale(c.time_scale);
    frame_ = c.frame;
}

bool Runtime::call_op(Component& c, std::string_view op, const OpArg& arg) {
    const OpInfo* info = c.type().find_op(op);
    // The result says whether the operation exists, not whether it succeeded: one that throws is
    // logged and still gives true.
    if (!info) return false;
    guarded(c, info->name.c_str(), [&] { info->call(static_cast<void*>(&c), arg); });
    return true;
}

// --- 5. the frame --------------------------------------------------------------------------

void Runtime::step(float real_dt) {
    // Counted first, so a wait or delayed call made in the last frame carries an older number and
    // may come due in this one.
    ++frame_;
    real_delta_ = real_dt;
    delta_time_ = real_dt * time_scale_;
    time_ += delta_time_;
    real_time_ += real_dt;

    // 1. input
    Input::begin_frame();
    if (hooks_.input) hooks_.input();

    // 2. pending starts
    run_pending_starts();

    // 3. fixed steps
    fixed_accumulator_ += delta_time_;
    int steps = 0;
    // Runs as many whole steps as scaled time has built up and keeps the remainder for later
    // frames. The small tolerance lets a sum that rounding left just short of a step still count.
    while (fixed_accumulator_ >= kFixedStep - 1e-6 && steps < 10) {
        fixed_accumulator_ -= kFixedStep;
        ++steps;
        in_fixed_ = true;
        Lifecycle::run_pass(*this, kFixedPass, "on_fixed_update",
                            [](Component& c) { c.on_fixed_update(); });
        if (hooks_.physics) hooks_.physics(kFixedStep);
        in_fixed_ = false;
    }
    // At the cap the backlog is dropped, so one long frame does not burden the next ones: 25
    // steps' worth of time runs 10 and forgets 15.
    if (steps == 10) fixed_accumulator_ = 0.0;

    // 4. update, starting first what became live during the fixed steps
    run_pending_starts();
    Lifecycle::run_pass(*this, kUpdatePass, "on_update", [](Component& c) { c.on_update(); });
    if (hooks_.after_update) hooks_.after_update();

    // 5. delayed calls, timed destroys, routines
    run_invocations();
    // This only queues the objects; they go in step 9, so the routines, late update, GUI and
    // render of this frame still see them.
    run_timed_destroys();
    run_routines();

    // 6. late update
    Lifecycle::run_pass(*this, kLatePass, "on_late_update",
                        [](Component& c) { c.on_late_update(); });

    // 7. GUI passes
    for (int gui = 0; gui < 2; ++gui)
        Lifecycle::run_pass(*this, kGuiPass, "on_gui", [](Component& c) { c.on_gui(); });

    // 8. render
    if (hooks_.render) hooks_.render();

    // 9. destroys, then a scene load
    flush_destroys();
    if (!pending_scene_.empty()) {
        // Taken out and cleared before loading, so that this clearing cannot wipe a request made
        // during the load.
        std::string name = std::move(pending_scene_);
        pending_scene_.clear();
        load_scene_now(name);
    }
}

void Runtime::run_pending_starts() {
    if (impl_->start_queue.empty()) return;
    // In creation order; what these starts make live waits for the next call.
    std::vector<std::pair<std::uint64_t, Id>> due;
    for (Id id : impl_->start_queue)
        if (Component* c = live_component(id)) {
            // Reset even for a component that turns out not to be live below; enable() must be
            // able to queue it again later.
            c->start_queued_ = false;
            due.emplace_back(c->order_, id);
        }
    impl_->start_queue.clear();
    std::sort(due.begin(), due.end());
    for (const auto& [order, id] : due) {
        Component* c = live_component(id);
        if (c && c->live_) Lifecycle::start(*this, *c);
    }
}

void Runtime::flush_destroys() {
    // Repeats until the queue stays empty, since on_disable and on_destroy may ask for further
    // objects to be destroyed.
    while (!impl_->destroy_queue.empty()) {
        auto queue = std::move(impl_->destroy_queue);
        impl_->destroy_queue.clear();
        std::vector<Object*> tops;
        tops.reserve(queue.size());
        for (Id id : queue)
            if (Object* o = live_object(id)) tops.push_back(o);
        destroy_all_now(tops);
    }
}

void Runtime::destroy_now(Object& o) {
    destroy_all_now({&o});
}

void Runtime::destroy_all_now(const std::vector<Object*>& tops) {
    // Each subtree's callbacks run in turn (disables, then destroys), as if destroyed one by
    // one; the bookkeeping (roots, queues, the object list) is then cut once for all of them.
    std::unordered_set<Id> doomed;  // objects
    std::unordered_set<Id> doomed_components;
    std::vector<Object*> subtree_roots;
    std::vector<Object*> subtree;
    for (Object* top : tops) {
        if (doomed.count(top->id())) continue;  // inside a subtree already taken
        subtree.clear();
        // A child listed before its parent comes up again in the parent's subtree. No callback
        // repeats for it, as its components are already disabled and destroyed and both steps
        // return at once.
        collect_subtree(*top, subtree);
        subtree_roots.push_back(top);
        for (Object* x : subtree) {
            doomed.insert(x->id());
            x->destroy_pending_ = true;
            for (auto& c : x->components()) {
                doomed_components.insert(c->id());
                Lifecycle::disable(*this, *c);
                stop_routines(*c);
            }
        }
        // A second loop, so that on_disable has run across the whole subtree before the first
        // on_destroy.
        for (Object* x : subtree)
            for (auto& c : x->components()) Lifecycle::destroy(*this, *c);
    }
    if (subtree_roots.empty()) return;
    ++structure_version_;
    // Detach each subtree from its parent (unless the parent goes too) or from the roots.
    std::unordered_set<Object*> parents;
    bool any_root = false;
    for (Object* top : subtree_roots) {
        if (Object* p = top->parent()) {
            if (!doomed.count(p->id())) parents.insert(p);
        } else {
            any_root = true;
        }
    }
    const auto gone = [&](const ObjectRef& r) { return doomed.count(r.id()) > 0; };
    for (Object* p : parents) {
        auto& v = p->children_;
        v.erase(std::remove_if(v.begin(), v.end(), gone), v.end());
    }
    if (any_root) {
        ++impl_->roots_version;
        auto& v = impl_->roots;
        v.erase(std::remove_if(v.begin(), v.end(), gone), v.end());
    }
    // Routines started by the destroy callbacks, timed destroys and delayed calls.
    {
        auto& v = impl_->routines;
        // The handles are collected and destroyed after the erase, because destroying a coroutine
        // runs the destructors of its locals, which may reach back into this vector.
        std::vector<Routine::Handle> stopped;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const RoutineSlot& r) {
                                   if (!doomed_components.count(r.component)) return false;
                                   stopped.push_back(r.handle);
                                   return true;
                               }),
                v.end());
        for (Routine::Handle h : stopped) h.destroy();
    }
    {
        auto& v = impl_->timed_destroys;
        v.erase(std::remove_if(v.begin(), v.end(),
                               [&](const TimedDestroy& t) { return doomed.count(t.object) > 0; }),
                v.end());
    }
    {
        const auto doomed_call = [&](const Invocation& i) {
            return doomed_components.count(i.component) > 0;
        };
        impl_->scaled_calls.remove_if(doomed_call);
        impl_->real_calls.remove_if(doomed_call);
    }
    // Free the objects last: the moved-out pointers die together at the end of this block.
    auto& objs = impl_->objects;
    std::vector<std::unique_ptr<Object>> freed;
    freed.reserve(doomed.size());
    // Closes the gaps in one sweep and keeps the order: with B of A, B, C doomed, C moves to index
    // 1 and kept ends at 2. The resize cuts off the empty tail before any object is freed.
    size_t kept = 0;
    for (size_t i = 0; i < objs.size(); ++i) {
        if (doomed.count(objs[i]->id())) {
            freed.push_back(std::move(objs[i]));
        } else {
            if (kept != i) objs[kept] = std::move(objs[i]);
            ++kept;
        }
    }
    objs.resize(kept);
}

// --- 6. delayed calls ----------------------------------------------------------------------

void Runtime::invoke(Component& c, Name op, float delay, bool real_time) {
    // Resolved now, reported (with the object's path) when the call is due.
    const TypeInfo* t = c.find_type();
    // A negative delay counts as 0, and even then the call waits for a later frame because frame_
    // is stored with it. If the component's type is not found now, the operation is looked up
    // again when the call is due.
    const double due = (real_time ? real_time_ : time_) + std::max(0.0f, delay);
    (real_time ? impl_->real_calls : impl_->scaled_calls)
        .push(due, impl_->next_seq++, c.id(), t ? t->lookup_op(op) : nullptr, op, frame_,
              t != nullptr, real_time);
}

void Runtime::cancel_invoke(Component& c, const Name* op) {
    const auto cancelled = [&](const Invocation& i) {
        return i.component == c.id() && (!op || i.op == *op);
    };
    impl_->scaled_calls.remove_if(cancelled);
    impl_->real_calls.remove_if(cancelled);
}

bool Runtime::is_invoking(const Component& c, Name op) const {
    const auto pending = [&](const Invocation& i) { return i.component == c.id() && i.op == op; };
    return impl_->scaled_calls.any(pending) || impl_->real_calls.any(pending);
}

namespace {

/// Moves the calls of q that are due at now into out, in order; the ones asked for in this
/// frame stay queued.
void take_due(CallQueue& q, double now, long frame, std::vector<Invocation>& out,
              std::vector<Invocation>& held) {
    while (!q.empty() && q.top().due <= now + 1e-9) {
        const Invocation& inv = q.top();
        (inv.frame < frame ? out : held).push_back(inv);
        q.drop_top();
    }
    // Put back after the loop: pushed back inside it, a call due now would reach the top again and
    // the loop would not end. A call with delay 0 asked for in frame 7 before this pass is held
    // there and runs in frame 8.
    for (const Invocation& inv : held) q.push(inv);
    held.clear();
}

}  // namespace

void Runtime::run_invocations() {
    // The due calls of both clocks are taken out first, in order of due time, then of asking;
    // calls asked for while they run wait for the next frame.
    std::vector<Invocation>& due = impl_->due_calls;
    std::vector<Invocation>& held = impl_->held_calls;
    due.clear();
    take_due(impl_->scaled_calls, time_, frame_, due, held);
    const auto scaled_end = static_cast<std::ptrdiff_t>(due.size());
    take_due(impl_->real_calls, real_time_, frame_, due, held);
    if (due.empty()) return;
    // Each clock's part is already in order, so a merge is enough; calls with equal due times go
    // by seq, the order of asking.
    if (scaled_end > 0 && scaled_end < static_cast<std::ptrdiff_t>(due.size()))
        std::inplace_merge(due.begin(), due.begin() + scaled_end, due.end(),
                           [](const Invocation& a, const Invocation& b) {
                               return a.due != b.due ? a.due < b.due : a.seq < b.seq;
                           });
    static const OpArg kNoArg;
    for (const Invocation& inv : due) {
        // Looked up for each call, as an earlier one may have destroyed the component. Being
        // disabled does not hold a call back.
        Component* c = live_component(inv.component);
        if (!c || c->destroyed_) continue;
        const OpInfo* op = inv.resolved ? inv.info : nullptr;
        if (!inv.resolved)
            if (const TypeInfo* t = c->find_type()) op = t->lookup_op(inv.op);
        if (!op) {
            std::string key = std::to_string(c->id()) + "|invoke|" + inv.op.text();
            if (impl_->logged_failures.insert(key).second)
                log_error(describe(*c) + ": no operation '" + inv.op.text() + "' to call");
            continue;
        }
        try {
            op->call(static_cast<void*>(c), kNoArg);
        } catch (const std::exception& e) {
            report_failure(*c, op->name.c_str(), e.what());
        }
    }
    due.clear();
}

void Runtime::run_timed_destroys() {
    auto& v = impl_->timed_destroys;
    // Due times are on the scaled clock, so they stand still while the time scale is 0. An object
    // that has gone in the meantime is passed over.
    std::vector<Id> ready;
    for (auto it = v.begin(); it != v.end();) {
        if (it->due <= time_ + 1e-9) {
            ready.push_back(it->object);
            it = v.erase(it);
        } else {
            ++it;
        }
    }
    for (Id id : ready)
        if (Object* o = live_object(id)) destroy(*o);
}

// --- 7. routines ---------------------------------------------------------------------------

void Runtime::start_routine(Component& c, Routine r) {
    // From here the runtime owns the coroutine and has to destroy it. For an inactive object or a
    // destroyed component that happens before the body has begun, since a routine starts
    // suspended.
    Routine::Handle h = r.release();
    if (!h) return;
    if (!c.object().active_in_hierarchy() || c.destroyed_) {
        h.destroy();
        return;
    }
    impl_->routines.push_back(RoutineSlot{c.id(), h});
    resume_routine(impl_->routines.size() - 1);
}

void Runtime::resume_routine(size_t index) {
    // A copy, not a reference: the routine may start others while it runs, and the push_back can
    // move the vector's storage.
    RoutineSlot slot = impl_->routines[index];
    Component* c = live_component(slot.component);
    slot.handle.resume();
    auto& p = slot.handle.promise();
    // A finished coroutine stays suspended at its end, so the promise and its stored exception can
    // be read until destroy() frees the frame. Rethrowing is how the message is reached.
    if (slot.handle.done()) {
        if (p.error) {
            try {
                std::rethrow_exception(p.error);
            } catch (const std::exception& e) {
                if (c) log_error(describe(*c) + ": routine ended: " + e.what());
            } catch (...) {
                if (c) log_error(describe(*c) + ": routine ended");
            }
        }
        // The slot may have moved if the routine started others; find it by handle.
        auto& v = impl_->routines;
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].handle == slot.handle) {
                v.erase(v.begin() + static_cast<long>(i));
                break;
            }
        slot.handle.destroy();
    }
}

void Runtime::run_routines() {
    // Routines started during this pass wait for the next one.
    std::vector<Routine::Handle> snapshot;
    // Handles, not indices, are remembered, as routines that end or are stopped during the pass
    // shift the slots; each one is searched for again before use.
    for (auto& r : impl_->routines) snapshot.push_back(r.handle);
    for (Routine::Handle h : snapshot) {
        auto& v = impl_->routines;
        size_t index = v.size();
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i].handle == h) index = i;
        if (index == v.size()) continue;  // stopped meanwhile
        const RoutineWait& w = h.promise().wait;
        // A wait lasts at least until the next frame: wait_seconds(0) begun in frame 12 is looked
        // at again in frame 13.
        if (frame_ <= w.frame) continue;
        bool ready = false;
        switch (w.kind) {
            case RoutineWait::Kind::None:
            case RoutineWait::Kind::NextFrame:
                ready = true;
                break;
            case RoutineWait::Kind::Scaled:
                ready = time_ + 1e-9 >= w.until;
                break;
            case RoutineWait::Kind::Real:
                ready = real_time_ + 1e-9 >= w.until;
                break;
            case RoutineWait::Kind::Until: {
                // A condition that fails ends its routine, as a failure inside it would.
                try {
                    ready = !w.condition || w.condition();
                } catch (const std::exception& e) {
                    end_routine(index, e.what());
                    continue;
                }
                break;
            }
        }
        if (ready) resume_routine(index);
    }
}

void Runtime::end_routine(size_t index, const char* what) {
    const RoutineSlot slot = impl_->routines[index];
    // Taken out of the list before the coroutine is destroyed, so that destructors run by
    // destroy() do not find the dead handle there.
    impl_->routines.erase(impl_->routines.begin() + static_cast<long>(index));
    if (Component* c = live_component(slot.component))
        log_error(describe(*c) + ": routine ended: " + what);
    slot.handle.destroy();
}

void Runtime::stop_routines(const Component& c) {
    auto& v = impl_->routines;
    for (auto it = v.begin(); it != v.end();) {
        if (it->component == c.id()) {
            Routine::Handle h = it->handle;
            it = v.erase(it);
            h.destroy();
        } else {
            ++it;
        }
    }
}

void Runtime::reset_for_tests() {
    // The objects go first, because their on_disable and on_destroy callbacks may still queue
    // calls or log failures. The lists are emptied after that, and the clocks and hooks reset once
    // nothing is left to use them.
    clear_scene();
    // Objects kept across scene loads too: a test must not inherit them.
    destroy_all_now(roots());
    impl_->scene_cache.clear();
    impl_->scaled_calls.clear();
    impl_->real_calls.clear();
    impl_->timed_destroys.clear();
    impl_->logged_failures.clear();
    impl_->registered_templates.clear();
    impl_->scene_templates.clear();
    impl_->template_cache.clear();
    impl_->start_queue.clear();
    for (PassList& p : impl_->passes) p.clear();
    set_content_cache("");  // and forgets it as the cache in use
    impl_->parsed_keys.clear();
    pending_scene_.clear();
    time_scale_ = 1.0f;
    delta_time_ = real_delta_ = 0.0f;
    time_ = real_time_ = fixed_accumulator_ = 0.0;
    frame_ = 0;
    hooks_ = FrameHooks{};
    scene_name_.clear();
    scene_index_ = -1;
}

}  // namespace engine
