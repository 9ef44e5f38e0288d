#include "game/gameplay/RX19_Mission_Handler.hpp"

#include "engine/core/runtime.hpp"
#include "engine/ui/ui.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"

namespace {

/// Entry i becomes the original's entry order[i]; index i then means the same level as in the
/// objective handler, which reorders its own list the same way.
template <class T>
void apply_order(std::vector<T>& list, const std::vector<int>& order) {
    const std::vector<T> copy = list;
    for (size_t i = 0; i < list.size(); ++i) list[i] = copy.at(static_cast<size_t>(order.at(i)));
}

size_t level_index() {
    return static_cast<size_t>(GlobalScripts::CurrLevelIndex);
}

}  // namespace

void RX19_Mission_Handler::on_create() {
    // 1. The shared instance.
    instance = this;
    // 2. The per-level lists in play order.
    const std::vector<int>& order = MH->LevelsOrder;
    apply_order(EnemyinLevels, order);
    apply_order(IntroLevels, order);
    apply_order(Levels, order);
}

void RX19_Mission_Handler::on_start() {
    selectlevelstart();
    selectlevelIntro();
}

void RX19_Mission_Handler::on_destroy() {
    if (instance.get() == this) instance = nullptr;
}

void RX19_Mission_Handler::selectlevelstart() {
    if (GlobalScripts::CurrLevelIndex < static_cast<int>(Levels.size()))
        missionstatement->set_text(Levels.at(level_index()));
}

void RX19_Mission_Handler::selectlevelIntro() {
    // 1. The previous level's intro goes.
    if (GlobalScripts::CurrLevelIndex >= 1) IntroLevels.at(level_index() - 1)->set_active(false);
    // 2. This level's intro comes on.
    IntroLevels.at(level_index())->set_active(true);
    // 3. The first objective's lists apply.
    KTOne_ObjectiveHandler::instance->PreObjective();
    // 4. Time runs.
    engine::set_time_scale(1.0f);
}

void RX19_Mission_Handler::selectlevel() {
    EnemyinLevels.at(level_index())->set_active(true);
}

void RX19_Mission_Handler::describe(engine::TypeBuilder<RX19_Mission_Handler>& t) {
    t.static_field("instance", &RX19_Mission_Handler::instance);
    t.field("MH", &RX19_Mission_Handler::MH);
    t.field("EnemyinLevels", &RX19_Mission_Handler::EnemyinLevels);
    t.field("IntroLevels", &RX19_Mission_Handler::IntroLevels);
    t.field("Player", &RX19_Mission_Handler::Player);
    t.field("MCamera", &RX19_Mission_Handler::MCamera);
    t.field("Levels", &RX19_Mission_Handler::Levels);
    t.field("missionstatement", &RX19_Mission_Handler::missionstatement);
    t.op("selectlevelstart", &RX19_Mission_Handler::selectlevelstart);
    t.op("selectlevelIntro", &RX19_Mission_Handler::selectlevelIntro);
    t.op("selectlevel", &RX19_Mission_Handler::selectlevel);
}
ENGINE_REGISTER_COMPONENT(RX19_Mission_Handler)
