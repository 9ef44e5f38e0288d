#include "game/gameplay/intro_stand_ins.hpp"

#include "engine/core/runtime.hpp"
#include "engine/render/animator.hpp"
#include "engine/render/mesh.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Mission_Handler.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"

void IntroStandIns::describe(engine::TypeBuilder<IntroStandIns>&) {}
ENGINE_REGISTER_COMPONENT(IntroStandIns)

void IntroStandIns::on_late_update() {
    RX19_Mission_Handler* mission = RX19_Mission_Handler::instance.get();
    const auto i = static_cast<std::size_t>(GlobalScripts::CurrLevelIndex);
    engine::Object* group = nullptr;
    engine::Object* intro = nullptr;
    if (mission && GlobalScripts::CurrLevelIndex >= 0 && i < mission->EnemyinLevels.size() &&
        i < mission->IntroLevels.size()) {
        group = mission->EnemyinLevels[i].get();
        intro = mission->IntroLevels[i].get();
    }
    // The level is on (the real targets are there), or there is no level: nothing to stand in.
    if (!group || group->active_in_hierarchy()) {
        drop();
        return;
    }
    if (shown_ && group_.get() == group) return;
    // Shown from the start of the level's intro; kept while Play is awaited after it.
    if (intro && intro->active_in_hierarchy()) {
        drop();
        show(*group);
    }
}

void IntroStandIns::on_disable() {
    drop();
}

namespace {

/// A plain copy of o's model (its look only) under into, where o stands.
void copy_model(const engine::Object& c, engine::Object& into) {
    const auto* filter = c.get_component<engine::MeshFilter>();
    const auto* renderer = c.get_component<engine::MeshRenderer>();
    if (!filter || !renderer || !renderer->enabled()) return;
    engine::Object& copy = engine::runtime().create_object(c.name(), &into);
    copy.set_local_position(c.position());
    copy.set_local_rotation(c.rotation());
    copy.set_local_scale(c.lossy_scale());
    auto* f = copy.add_component<engine::MeshFilter>();
    f->mesh = filter->mesh;
    f->shared_mesh = filter->shared_mesh;
    auto* r = copy.add_component<engine::MeshRenderer>();
    r->color = renderer->color;
    r->texture = renderer->texture;
    r->shader = renderer->shader;
    if (const auto* a = c.get_component<engine::Animator>()) {
        auto* pose = copy.add_component<engine::Animator>();
        pose->states = a->states;
        pose->default_state = a->default_state;
        if (!a->default_state.empty()) pose->play(a->default_state);
    }
}

/// Copies every model at and under o; with on_only, only those that are on (as far as o's
/// group goes: the group itself waits for Play).
void copy_models(const engine::Object& o, engine::Object& into, bool on_only) {
    for (const engine::ObjectRef& ref : o.children()) {
        const engine::Object* c = ref.get();
        if (!c || (on_only && !c->active_self())) continue;
        copy_model(*c, into);
        copy_models(*c, into, on_only);
    }
}

}  // namespace

void IntroStandIns::show(engine::Object& group) {
    engine::Object& root = engine::runtime().create_object("StandIns");
    // What is on in the group now...
    copy_models(group, root, true);
    // ...and what the level's first objective brings on at Play: its own objects, or copies of
    // a template at their places (made here under an object that stays off, so that nothing of
    // them runs, and kept only for their looks).
    KTOne_ObjectiveHandler* handler = KTOne_ObjectiveHandler::instance.get();
    const auto level = static_cast<std::size_t>(GlobalScripts::CurrLevelIndex);
    if (handler && level < handler->AllObjectives.size() &&
        !handler->AllObjectives[level].All.empty()) {
        engine::Object& made = engine::runtime().create_object("Made", &root);
        made.set_active(false);
        for (const AssociatedObject& a :
             handler->AllObjectives[level].All.front().AsociatedObjects) {
            const engine::Object* at = a.AObject.get();
            if (!at) continue;
            if (a.Template) {
                engine::Object& copy = engine::runtime().instantiate(a.Template, at->position(),
                                                                     at->rotation(), &made);
                copy_model(copy, root);
                copy_models(copy, root, true);
            } else if (!at->active_self()) {
                copy_model(*at, root);
                copy_models(*at, root, true);
            }
        }
    }
    shown_ = root.ref();
    group_ = group.ref();
}

void IntroStandIns::drop() {
    if (engine::Object* o = shown_.get()) engine::destroy(*o);
    shown_ = {};
    group_ = {};
}
