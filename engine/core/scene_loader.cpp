// Building scenes and template copies from content files, and loading scenes.
//
// Scene file:
//   templates:            # optional: templates of this scene only, by name
//     marker: {name: Marker, components: [...]}
//   objects:
//     - name: Canvas
//       tag: UI           # optional: tag, layer, active, position, rotation (Euler degrees),
//       layer: 5          #           scale, survives_load
//       components:
//         - RX19_Game_Controller: {PlayButton: Canvas/Play, CurrentLevel: 0}
//         - AudioSource             # a class without fields
//       children: [...]
//     - template: soldier  # a copy of content/templates/soldier.yaml (or a scene template);
//       name: Enemy1       # name, transform and flags override the template's, components
//       components: [...]  # listed here set fields on the copy's component of that class
//                          # (or add it), and children are added to the copy
// Template file: one object node, as above. Object paths in a scene start at a root object;
// paths inside a template are relative to the template's root ("." is the root itself).
#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/runtime_internal.hpp"

namespace engine {

struct Lifecycle;

class BuildScope : public LoadContext {
  public:
    BuildScope(Runtime& rt, Object* root) : rt_(rt), root_(root) {}

    Object* resolve_object(const std::string& path, const Data& where) override {
        Object* o = nullptr;
        if (root_) {
            o = (path == "." || path.empty()) ? root_ : root_->find_child(path);
        } else {
            o = find_from_roots(path);
        }
        if (!o) where.fail("no object at path '" + path + "'");
        return o;
    }

    void check_template(const std::string& name, const Data& where) override {
        if (!rt_.has_template(name)) where.fail("no template named '" + name + "'");
    }

    void defer(std::function<void()> fn) override { fixups_.push_back(std::move(fn)); }

    /// Runs the reference fix-ups collected so far (references may point forward).
    void finish() {
        // Fix-ups may add more (a record inside a list); run until none are left.
        for (size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
        fixups_.clear();
    }

    std::vector<Object*> built;  // every object made, in file order

  private:
    /// Runtime::find_path through an index of the root names (a scene's references would
    /// otherwise scan every root each): the first root of that name, in order, that has the
    /// rest of the path wins.
    Object* find_from_roots(const std::string& path) {
        const auto& roots = rt_.impl_->roots;
        if (index_version_ != rt_.impl_->roots_version || indexed_ > roots.size()) {
            index_.clear();
            indexed_ = 0;
            index_version_ = rt_.impl_->roots_version;
        }
        for (; indexed_ < roots.size(); ++indexed_)
            if (Object* o = roots[indexed_].get()) index_[o->name()].push_back(o);
        const size_t slash = path.find('/');
        const std::string_view first = std::string_view(path).substr(0, slash);
        if (auto it = index_.find(first); it != index_.end()) {
            for (Object* o : it->second) {
                if (o->name() != first) break;  // renamed since: ask the slow way
                if (slash == std::string::npos) return o;
                if (Object* found = o->find_child(std::string_view(path).substr(slash + 1)))
                    return found;
            }
        }
        // Not found (an error for the caller), or the index is out of date: the plain search
        // has the last word.
        return rt_.find_path(path);
    }

    Runtime& rt_;
    Object* root_;
    std::vector<std::function<void()>> fixups_;
    std::map<std::string, std::vector<Object*>, std::less<>> index_;
    size_t indexed_ = 0;
    std::uint64_t index_version_ = 0;
};

namespace {

void read_transform(const Data& node, Object& o, LoadContext& ctx) {
    if (const Data* p = node.find("position")) {
        Vec3 v;
        Codec<Vec3>::read(*p, v, ctx);
        o.set_local_position(v);
    }
    if (const Data* r = node.find("rotation")) {
        Vec3 v;
        Codec<Vec3>::read(*r, v, ctx);
        o.set_local_euler_angles(v);
    }
    if (const Data* s = node.find("scale")) {
        Vec3 v;
        Codec<Vec3>::read(*s, v, ctx);
        o.set_local_scale(v);
    }
}

void read_flags(const Data& node, Object& o, LoadContext& ctx) {
    if (const Data* n = node.find("name")) {
        std::string s;
        Codec<std::string>::read(*n, s, ctx);
        o.set_name(s);
    }
    if (const Data* t = node.find("tag")) {
        std::string s;
        Codec<std::string>::read(*t, s, ctx);
        o.set_tag(s);
    }
    if (const Data* l = node.find("layer")) {
        int v = 0;
        Codec<int>::read(*l, v, ctx);
        o.set_layer(v);
    }
    if (const Data* a = node.find("active")) {
        bool v = true;
        Codec<bool>::read(*a, v, ctx);
        o.set_active(v);
    }
    if (const Data* s = node.find("survives_load")) {
        bool v = false;
        Codec<bool>::read(*s, v, ctx);
        o.set_survives_load(v);
    }
}

const char* kObjectKeys[] = {"name",     "tag",      "layer",        "active",
                             "position", "rotation", "scale",        "components",
                             "children", "template", "survives_load"};

// The root objects that are not in before: what a failed build made (a template copy's root
// included, which the build had not recorded yet).
std::vector<Object*> roots_made_since(const Runtime& rt, const std::vector<Object*>& before) {
    std::vector<Object*> made;
    for (Object* o : rt.roots())
        if (std::find(before.begin(), before.end(), o) == before.end()) made.push_back(o);
    return made;
}

// The top level of a scene file; returns its objects list.
const Data* check_scene_shape(const Data& doc) {
    if (!doc.is_map()) doc.fail("a scene file is a map with 'objects'");
    if (const Data* ts = doc.find("templates"))
        if (!ts->is_map()) ts->fail("templates must be a map of name: object");
    const Data* objs = doc.find("objects");
    if (!objs || !objs->is_list()) doc.fail("a scene needs an 'objects' list");
    for (auto& [k, v] : doc.entries)
        if (k != "objects" && k != "templates") v.fail("unknown scene key '" + k + "'");
    return objs;
}

void check_keys(const Data& node) {
    if (!node.is_map()) node.fail("expected an object (a map)");
    for (auto& [k, v] : node.entries) {
        bool known = false;
        for (const char* key : kObjectKeys) known = known || k == key;
        if (!known) v.fail("unknown object key '" + k + "'");
    }
}

}  // namespace

bool Runtime::has_template(std::string_view name) const {
    if (impl_->scene_templates.count(name) || impl_->registered_templates.count(name)) return true;
    if (impl_->template_cache.count(name)) return true;
    if (content_dir_.empty()) return false;
    return std::filesystem::exists(content_dir_ + "/templates/" + std::string(name) + ".yaml");
}

void Runtime::register_template(const std::string& name, Data object_node) {
    impl_->registered_templates[name] = std::move(object_node);
}

const Data& Runtime::template_data(const std::string& name, const Data* where) {
    if (auto it = impl_->scene_templates.find(name); it != impl_->scene_templates.end())
        return it->second;
    if (auto it = impl_->registered_templates.find(name); it != impl_->registered_templates.end())
        return it->second;
    if (auto it = impl_->template_cache.find(name); it != impl_->template_cache.end())
        return it->second;
    const std::string rel = "templates/" + name + ".yaml";
    const std::string path = content_dir_ + "/" + rel;
    if (content_dir_.empty() || !std::filesystem::exists(path)) {
        if (where) where->fail("no template named '" + name + "'");
        throw ContentError("no template named '" + name + "'");
    }
    FileRead file = read_regular_file(path);
    if (!file.ok) {
        if (where) where->fail("template '" + name + "': cannot read " + rel + ": " + file.error);
        throw ContentError("content/" + rel, 0, "cannot read file: " + file.error);
    }
    Data d = parse_content(rel, file.bytes);
    return impl_->template_cache.emplace(name, std::move(d)).first->second;
}

void Runtime::apply_components(const Data& list, Object& o, BuildScope& scope, bool overriding) {
    if (list.is_null()) return;
    if (!list.is_list()) list.fail("components must be a list");
    for (const Data& item : list.items) {
        std::string cls;
        const Data* fields = nullptr;
        if (item.is_scalar()) {
            cls = item.scalar;
        } else if (item.is_map() && item.entries.size() == 1) {
            cls = item.entries[0].first;
            fields = &item.entries[0].second;
        } else {
            item.fail("a component is 'ClassName' or 'ClassName: {fields}'");
        }
        const TypeInfo* type = TypeRegistry::global().find(cls);
        if (!type || !type->make) item.fail("unknown component class '" + cls + "'");
        Component* c = overriding ? o.get_component(cls) : nullptr;
        if (!c) c = o.add_component(cls);
        if (!fields || fields->is_null()) continue;
        if (!fields->is_map()) fields->fail("component fields must be a map");
        for (auto& [key, value] : fields->entries) {
            if (key == "enabled") {
                bool e = true;
                Codec<bool>::read(value, e, scope);
                c->enabled_ = e;  // no steps run while building
                continue;
            }
            const FieldInfo* f = type->find_field(key);
            if (!f) value.fail("unknown field '" + key + "' of " + cls);
            f->read(static_cast<void*>(c), value, scope);
        }
    }
}

void Runtime::build_children(const Data& node, Object& o, BuildScope& scope) {
    const Data* kids = node.find("children");
    if (!kids) return;
    if (!kids->is_list()) kids->fail("children must be a list");
    for (const Data& k : kids->items) build_object(k, &o, scope);
}

Object& Runtime::build_template_copy(const std::string& name, const Data* where, Object* parent,
                                     std::vector<Object*>& built) {
    // The templates being copied right now, outermost first: a name that is already among them
    // would copy itself for ever.
    std::vector<std::string>& open = impl_->templates_open;
    if (auto loop = std::find(open.begin(), open.end(), name); loop != open.end()) {
        std::string chain;
        for (auto it = loop; it != open.end(); ++it) chain += *it + " -> ";
        const std::string what = "template '" + name + "' contains itself (" + chain + name + ")";
        if (where) where->fail(what);
        throw ContentError(what);
    }
    const Data& tdata = template_data(name, where);
    open.push_back(name);
    struct Close {
        std::vector<std::string>& open;
        ~Close() { open.pop_back(); }
    } close{open};

    // The copy resolves its own references inside itself.
    Object& root = create_object("", parent);
    BuildScope inner(*this, &root);
    inner.built.push_back(&root);
    try {
        check_keys(tdata);
        read_flags(tdata, root, inner);
        read_transform(tdata, root, inner);
        if (root.name().empty()) root.set_name(name);
        if (const Data* comps = tdata.find("components"))
            apply_components(*comps, root, inner, false);
        build_children(tdata, root, inner);
        inner.finish();
    } catch (...) {
        // A copy that failed half way is not left behind.
        destroy_now(root);
        throw;
    }
    built.insert(built.end(), inner.built.begin(), inner.built.end());
    return root;
}

Object& Runtime::build_object(const Data& node, Object* parent, BuildScope& scope) {
    check_keys(node);
    const Data* t = node.find("template");
    Object* obj = nullptr;
    if (t) {
        if (!t->is_scalar()) t->fail("template must be a name");
        obj = &build_template_copy(t->scalar, t, parent, scope.built);
    } else {
        obj = &create_object("", parent);
        scope.built.push_back(obj);
    }
    // What the node says overrides the template's flags and transform, sets fields on the
    // copy's components, and adds children.
    read_flags(node, *obj, scope);
    read_transform(node, *obj, scope);
    if (const Data* comps = node.find("components"))
        apply_components(*comps, *obj, scope, t != nullptr);
    build_children(node, *obj, scope);
    return *obj;
}

Object& Runtime::instantiate(const TemplateRef& t, Vec3 position, Quat rotation, Object* parent) {
    if (!t) throw MissingReference("unset template reference");
    std::vector<Object*> built;
    Object* made = nullptr;
    ++impl_->building;
    try {
        made = &build_template_copy(t.name, nullptr, parent, built);
    } catch (...) {
        --impl_->building;
        throw;
    }
    --impl_->building;
    made->set_position(position);
    made->set_rotation(rotation);
    create_and_enable(built);
    return *made;
}

void Runtime::check_template_builds(const std::vector<std::string>& names) {
    ++impl_->building;
    try {
        for (const std::string& name : names) {
            std::vector<Object*> built;
            destroy_now(build_template_copy(name, nullptr, nullptr, built));
        }
    } catch (...) {
        --impl_->building;
        throw;
    }
    --impl_->building;
}

void Runtime::build_scene(const Data& doc, const std::string& name, int index) {
    const Data* objs = check_scene_shape(doc);
    impl_->scene_templates.clear();
    if (const Data* ts = doc.find("templates"))
        for (auto& [tname, tnode] : ts->entries) impl_->scene_templates[tname] = tnode;

    const std::vector<Object*> before = roots();
    BuildScope scope(*this, nullptr);
    ++impl_->building;
    try {
        for (const Data& node : objs->items) build_object(node, nullptr, scope);
        scope.finish();
    } catch (...) {
        --impl_->building;
        // Leave no half-built scene behind.
        destroy_all_now(roots_made_since(*this, before));
        throw;
    }
    --impl_->building;
    scene_name_ = name;
    scene_index_ = index;
    create_and_enable(scope.built);
    platform_event("scene " + name);
    if (hooks_.scene_loaded) hooks_.scene_loaded();
}

void Runtime::clear_scene() {
    if (hooks_.scene_unloading) hooks_.scene_unloading();
    std::vector<Object*> going;
    for (Object* o : roots())
        if (!o->survives_load()) going.push_back(o);
    destroy_all_now(going);
    impl_->scene_templates.clear();
}

void Runtime::set_content_dir(const std::string& dir) {
    content_dir_ = dir;
    impl_->template_cache.clear();
    impl_->scene_cache.clear();
    impl_->parsed_keys.clear();
    build_list_.clear();
    const std::string path = dir + "/build.yaml";
    FileRead file = read_regular_file(path);
    if (!file.ok) throw ContentError("content/build.yaml", 0, "cannot read file: " + file.error);
    Data doc = parse_content("build.yaml", file.bytes);
    const Data* scenes = doc.find("scenes");
    if (!scenes || !scenes->is_list()) doc.fail("build.yaml needs a 'scenes' list");
    for (const Data& s : scenes->items) {
        if (!s.is_map() || s.entries.size() != 1 || !s.entries[0].second.is_scalar())
            s.fail("a build entry is 'SceneName: file.yaml'");
        build_list_.push_back(SceneEntry{s.entries[0].first, s.entries[0].second.scalar, s.line});
    }
}

namespace {

// A scene file of the build list; a file that cannot be read is reported at the build list's
// line that names it.
std::shared_ptr<const Data> read_scene_file(Runtime& rt, const SceneEntry& e) {
    FileRead file = read_regular_file(rt.content_dir() + "/" + e.file);
    if (!file.ok)
        throw ContentError("content/build.yaml", e.line,
                           "scene '" + e.name + "': cannot read " + e.file + ": " + file.error);
    return std::make_shared<const Data>(rt.parse_content(e.file, file.bytes));
}

}  // namespace

void Runtime::load_scene(std::string_view name) {
    pending_scene_ = std::string(name);
}

void Runtime::load_scene(int build_index) {
    if (build_index < 0 || build_index >= static_cast<int>(build_list_.size())) {
        log_error("no scene with build index " + std::to_string(build_index));
        return;
    }
    pending_scene_ = build_list_[static_cast<size_t>(build_index)].name;
}

void Runtime::load_scene_now(std::string_view name) {
    int index = -1;
    for (size_t i = 0; i < build_list_.size(); ++i)
        if (build_list_[i].name == name) index = static_cast<int>(i);
    if (index < 0) {
        log_error("no scene named '" + std::string(name) + "' in the build list");
        return;
    }
    const SceneEntry e = build_list_[static_cast<size_t>(index)];
    // A file validate_content() read is not parsed again (the parsed data is never changed).
    std::shared_ptr<const Data> doc;
    if (auto it = impl_->scene_cache.find(e.file); it != impl_->scene_cache.end()) {
        doc = it->second;
    } else {
        doc = read_scene_file(*this, e);
    }
    clear_scene();
    if (hooks_.scene_building) hooks_.scene_building(e.name);
    build_scene(*doc, e.name, index);
}

void Runtime::load_scene_file_now(const std::string& path, const std::string& name) {
    Data doc = Data::parse_file(path);
    clear_scene();
    build_scene(doc, name, -1);
}

void Runtime::check_content() {
    // Build every scene once, with no lifecycle steps, and throw away the result.
    for (const SceneEntry& e : build_list_) {
        auto parsed = read_scene_file(*this, e);
        impl_->scene_cache[e.file] = parsed;
        const Data& doc = *parsed;
        // The same checks as a real load, so that content that passes here also loads.
        const Data* objs = check_scene_shape(doc);
        auto saved_templates = impl_->scene_templates;
        impl_->scene_templates.clear();
        std::vector<std::string> own_templates;
        if (const Data* ts = doc.find("templates")) {
            for (auto& [tname, tnode] : ts->entries) {
                impl_->scene_templates[tname] = tnode;
                own_templates.push_back(tname);
            }
        }
        BuildScope scope(*this, nullptr);
        ++impl_->building;
        const std::vector<Object*> before = roots();
        std::vector<Object*> made;
        try {
            for (const Data& node : objs->items)
                made.push_back(&build_object(node, nullptr, scope));
            scope.finish();
        } catch (...) {
            destroy_all_now(roots_made_since(*this, before));
            --impl_->building;
            impl_->scene_templates = std::move(saved_templates);
            throw;
        }
        destroy_all_now(made);
        --impl_->building;
        // The scene's own templates build too, even those only copied during play.
        try {
            check_template_builds(own_templates);
        } catch (...) {
            impl_->scene_templates = std::move(saved_templates);
            throw;
        }
        impl_->scene_templates = std::move(saved_templates);
    }
    // Every template file parses and builds too: one copied only during play (an effect made
    // on a hit) would otherwise fail for the first time in the middle of a level.
    const std::string tdir = content_dir_ + "/templates";
    if (std::filesystem::is_directory(tdir)) {
        std::vector<std::string> names;
        for (auto& f : std::filesystem::directory_iterator(tdir))
            if (f.path().extension() == ".yaml") names.push_back(f.path().stem().string());
        std::sort(names.begin(), names.end());
        check_template_builds(names);
    }
}

}  // namespace engine
