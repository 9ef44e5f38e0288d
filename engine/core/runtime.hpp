#pragma once
// The runtime: the loaded scene, time, the frame loop, delayed calls and routines.
//
// One frame, in this order (the only place that calls component callbacks):
//   1. input hooks
//   2. pending on_start calls (in creation order)
//   3. fixed steps of 0.02 s of scaled time: on_fixed_update, then the physics hooks
//      (which deliver contacts and triggers)
//   4. on_start of what became live during the fixed steps, then on_update
//   5. due delayed calls, then routines whose wait is over
//   6. on_late_update
//   7. two GUI passes (on_gui)
//   8. render hooks
//   9. deferred destroys, then a scene load asked for during the frame (the last one wins)
// Each pass calls its components in creation order, and only started ones: nothing gets a
// per-frame callback before its on_start. Objects and components created (or made live)
// during a pass join the next pass, never the current one; a component that stops being live
// during a pass is not called for the rest of it.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/object.hpp"
#include "engine/core/type_registry.hpp"

namespace engine {

struct SceneEntry {
    std::string name;
    std::string file;  // relative to the content folder
    int line = 0;      // of its entry in build.yaml
};

/// Hooks that services (physics, network, front-end) hang into the frame.
struct FrameHooks {
    std::function<void()> input;              // step 1
    std::function<void(float step)> physics;  // step 3, after on_fixed_update
    std::function<void()> after_update;       // between steps 4 and 5 (network poll)
    std::function<void()> render;             // step 8
    std::function<void()> scene_unloading;    // before a scene's objects go
    // A load, the old scene gone and the new one not yet built.
    std::function<void(std::string_view scene)> scene_building;
    std::function<void()> scene_loaded;  // after a scene's creation steps
};

class Runtime {
  public:
    /// The process-wide runtime.
    static Runtime& get();

    // --- content -------------------------------------------------------------------------
    /// Sets the content folder and reads its build list (build.yaml); throws ContentError.
    void set_content_dir(const std::string& dir);
    const std::string& content_dir() const { return content_dir_; }
    const std::vector<SceneEntry>& build_list() const { return build_list_; }
    /// Parses every scene and template of the build list and checks every class, field and
    /// reference; throws ContentError on the first problem. With a content cache, a content
    /// set that passed under this build before is not checked again.
    void validate_content();
    /// Keeps parsed content files, and which content sets passed the check, in the folder dir
    /// (dir empty: no cache). build_key names the build (empty: default_build_key()).
    void set_content_cache(const std::string& dir, const std::string& build_key = "");

    // --- scenes --------------------------------------------------------------------------
    /// Asks for a scene load at the end of the current frame (the last request wins).
    void load_scene(std::string_view name);
    void load_scene(int build_index);
    /// Loads a scene now (outside a frame): objects built, creation steps run.
    void load_scene_now(std::string_view name);
    /// Loads a scene file outside the build list now (tests).
    void load_scene_file_now(const std::string& path, const std::string& name = "test");
    /// Replaces the scene by an empty one now (tests).
    void clear_scene();
    const std::string& scene_name() const { return scene_name_; }
    int scene_build_index() const { return scene_index_; }
    /// True when a scene load is waiting for the end of the frame.
    bool scene_load_pending() const { return !pending_scene_.empty(); }

    // --- objects -------------------------------------------------------------------------
    /// Creates an empty active object (at the root, or under parent).
    Object& create_object(std::string name, Object* parent = nullptr);
    /// Makes a copy of a template at a world position and rotation; its creation steps run
    /// during this call. Throws ContentError for a template that does not exist.
    Object& instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                        Object* parent = nullptr);
    /// True when a template of that name exists (a scene-local one or a file).
    bool has_template(std::string_view name) const;
    /// Registers a template from parsed data under name, for the life of the process (tests
    /// and code-built fixtures).
    void register_template(const std::string& name, Data object_node);
    /// Destroys the object and its subtree at the end of the frame (after delay seconds of
    /// scaled time when delay > 0).
    void destroy(Object& o, float delay = 0.0f);
    /// Cancels a destroy with a delay that has not happened yet.
    void cancel_destroy(Object& o);
    /// Root objects of the scene, in order.
    std::vector<Object*> roots() const;
    /// Every live object, in creation order.
    std::vector<Object*> all_objects() const;
    /// The object at a name path from the root ("Canvas/Dialogs/Success"), active or not.
    Object* find_path(std::string_view path) const;
    /// The first active object with this name (anywhere in the tree), or nullptr.
    Object* find(std::string_view name) const;
    /// The first active object with this tag, or nullptr.
    Object* find_with_tag(std::string_view tag) const;
    /// Every active object with this tag.
    std::vector<Object*> find_all_with_tag(std::string_view tag) const;
    /// Every component of type T on live objects (active or not), in creation order.
    template <class T>
    std::vector<T*> find_components(bool include_inactive = true) const {
        std::vector<T*> out;
        for (Object* o : all_objects()) {
            if (!include_inactive && !o->active_in_hierarchy()) continue;
            for (auto* c : o->get_components<T>()) out.push_back(c);
        }
        return out;
    }
    /// Moves whenever an object or a component is made or destroyed (a scene load moves it
    /// too): what a caller found by scanning the scene is still complete while it stays.
    std::uint64_t structure_version() const { return structure_version_; }
    /// Every component whose registered class is type_name.
    std::vector<Component*> find_components_by_type(std::string_view type_name) const;

    // --- messages ------------------------------------------------------------------------
    /// Calls the handler of name on every component of o that has one (o must be active).
    void send_message(Object& o, Name name, const std::any& payload = {});

    // --- time ----------------------------------------------------------------------------
    float time_scale() const { return time_scale_; }
    void set_time_scale(float s);
    /// Scaled frame time (the fixed step inside a physics step).
    float delta_time() const { return in_fixed_ ? kFixedStep * 1.0f : delta_time_; }
    float unscaled_delta_time() const { return real_delta_; }
    double time() const { return time_; }
    double real_time() const { return real_time_; }
    long frame_count() const { return frame_; }
    static constexpr float kFixedStep = 0.02f;
    /// Every clock of the frame loop at one moment: a level replayed from a recording starts
    /// from the clocks it was recorded with, so its fixed steps and delayed calls fall on the
    /// same frames.
    struct Clocks {
        double time = 0.0;
        double real_time = 0.0;
        double fixed_accumulator = 0.0;
        float time_scale = 1.0f;
        long frame = 0;
    };
    Clocks clocks() const;
    /// Sets the clocks (outside a frame, before a scene load).
    void set_clocks(const Clocks& c);

    // --- the frame -----------------------------------------------------------------------
    /// Runs one frame of real_dt seconds of real time.
    void step(float real_dt);
    FrameHooks& hooks() { return hooks_; }

    /// Resets everything (scene, time, queues) for a test.
    void reset_for_tests();

    // --- internals used by components ----------------------------------------------------
    void invoke(Component& c, Name op, float delay, bool real_time);
    void cancel_invoke(Component& c, const Name* op);
    bool is_invoking(const Component& c, Name op) const;
    void start_routine(Component& c, Routine r);
    void stop_routines(const Component& c);
    /// Runs fn as a callback of c: a failure fails only this callback, logged once.
    void guarded(Component& c, const char* callback, const std::function<void()>& fn);
    /// Calls a registered operation of c by name now; false when there is no such operation.
    bool call_op(Component& c, std::string_view op, const OpArg& arg = {});

    // --- internals used by engine/core itself ---------------------------------------------
    /// The parsed form of the content file at rel (relative to the content folder) holding
    /// bytes: from the content cache when it has it, else parsed (and kept there).
    Data parse_content(const std::string& rel, const std::string& bytes);
    bool impl_building() const;
    void register_component(Component& c);
    void add_root_object(Object& o);
    void remove_root_object(Object& o);
    /// Creation steps of every component of the objects active in the hierarchy, in order,
    /// then their enable steps (a loaded scene, a copy, an object activated).
    void create_and_enable(const std::vector<Object*>& objects);

    struct Impl;

  private:
    Runtime();
    ~Runtime();
    friend class Object;
    friend class Component;
    friend class BuildScope;
    friend struct Lifecycle;

    void run_pending_starts();
    void flush_destroys();
    void destroy_now(Object& o);
    void destroy_all_now(const std::vector<Object*>& tops);
    void report_failure(Component& c, const char* callback, const char* what);
    void run_invocations();
    void run_timed_destroys();
    void resume_routine(size_t index);
    /// Ends the routine at index with a log line saying why.
    void end_routine(size_t index, const char* what);
    void run_routines();
    const Data& template_data(const std::string& name, const Data* where);
    Object& build_object(const Data& node, Object* parent, class BuildScope& scope);
    /// The one way a template becomes objects: in a scene, inside another template, and in
    /// instantiate(). Throws ContentError; leaves nothing behind when it does.
    Object& build_template_copy(const std::string& name, const Data* where, Object* parent,
                                std::vector<Object*>& built);
    void build_children(const Data& node, Object& o, class BuildScope& scope);
    /// Builds a copy of each template with no lifecycle steps, and throws the copies away.
    void check_template_builds(const std::vector<std::string>& names);
    void apply_components(const Data& list, Object& o, class BuildScope& scope, bool overriding);
    void build_scene(const Data& doc, const std::string& name, int index);
    /// The full content check (validate_content without the cache).
    void check_content();

    std::unique_ptr<Impl> impl_;
    FrameHooks hooks_;
    std::string content_dir_;
    std::vector<SceneEntry> build_list_;
    std::string scene_name_;
    int scene_index_ = -1;
    std::string pending_scene_;
    float time_scale_ = 1.0f;
    float delta_time_ = 0.0f;
    float real_delta_ = 0.0f;
    double time_ = 0.0;
    double real_time_ = 0.0;
    double fixed_accumulator_ = 0.0;
    long frame_ = 0;
    bool in_fixed_ = false;
    std::uint64_t structure_version_ = 0;
};

// --- shorthands for game code ------------------------------------------------------------

inline Runtime& runtime() {
    return Runtime::get();
}
inline float time_scale() {
    return Runtime::get().time_scale();
}
inline void set_time_scale(float s) {
    Runtime::get().set_time_scale(s);
}
inline float delta_time() {
    return Runtime::get().delta_time();
}
inline float unscaled_delta_time() {
    return Runtime::get().unscaled_delta_time();
}
inline Object* find_with_tag(std::string_view tag) {
    return Runtime::get().find_with_tag(tag);
}
inline Object* find_object(std::string_view name) {
    return Runtime::get().find(name);
}
inline Object& instantiate(const TemplateRef& t, Vec3 p, Quat r) {
    return Runtime::get().instantiate(t, p, r);
}
inline void destroy(Object& o, float delay = 0.0f) {
    Runtime::get().destroy(o, delay);
}
inline void load_scene(std::string_view name) {
    Runtime::get().load_scene(name);
}
inline void load_scene(int index) {
    Runtime::get().load_scene(index);
}

/// Writes a platform event ("scene Main_Menu", "open_url ...", "ad ...") to the event sinks.
void platform_event(std::string_view text);
/// Adds a platform-event sink; returns an id for remove_platform_sink.
int add_platform_sink(std::function<void(std::string_view)> sink);
void remove_platform_sink(int id);

}  // namespace engine
