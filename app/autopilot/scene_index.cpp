/*
 * Walks every object once to find the components the autopilot works with, then answers from that
 * result until the runtime's structure version moves. Each accessor goes through current(), so
 * whichever is called first after a change does the rescan.
 */
#include "app/autopilot/scene_index.hpp"

#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/cameras/RX19_Gun_ZoomIn.hpp"
#include "game/gameplay/TimeController.hpp"
#include "game/menus/RX19_Mission_Selection.hpp"
#include "kit/player_controller.hpp"

namespace app {
namespace {

// A failed cast leaves the slot null for the next component to try; once filled, it ignores later
// matches.
template <class T>
void keep_first(T*& slot, engine::Component& c) {
    if (!slot) slot = dynamic_cast<T*>(&c);
}

}  // namespace

SceneIndex& SceneIndex::current() {
    static SceneIndex index;
    engine::Runtime& rt = engine::runtime();
    if (index.version_ == rt.structure_version()) return index;
    // Pointers stay good until the version moves: nothing is freed without moving it.
    index = SceneIndex();
    // The slots must be null again by now, or keep_first would hold on to the previous scan's
    // pointers.
    index.version_ = rt.structure_version();
    for (engine::Object* o : rt.all_objects())
        for (const auto& c : o->components()) {
            keep_first(index.player_, *c);
            keep_first(index.scope_, *c);
            keep_first(index.clock_, *c);
            keep_first(index.selection_, *c);
            if (auto* b = dynamic_cast<engine::Button*>(c.get())) index.buttons_.push_back(b);
        }
    return index;
}

kit::PlayerController* SceneIndex::player() {
    return current().player_;
}
RX19_Gun_ZoomIn* SceneIndex::scope() {
    return current().scope_;
}
TimeController* SceneIndex::clock() {
    return current().clock_;
}
RX19_Mission_Selection* SceneIndex::selection() {
    return current().selection_;
}
// The reference is to the shared vector, which a rescan by any accessor replaces.
const std::vector<engine::Button*>& SceneIndex::buttons() {
    return current().buttons_;
}

}  // namespace app
