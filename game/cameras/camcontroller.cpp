#include "game/cameras/camcontroller.hpp"

#include "engine/core/runtime.hpp"
#include "game/cameras/LevelIntro.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "game/gameplay/GlobalScripts.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/gameplay/game_registry.hpp"

namespace {

RX19_Game_Controller& ui_controller() {
    engine::Object* ui = engine::find_with_tag(tags::UI);
    if (!ui) throw engine::MissingReference("no active object tagged UI");
    auto* gc = ui->get_component<RX19_Game_Controller>();
    if (!gc) engine::throw_missing_component(RX19_Game_Controller::kTypeName);
    return *gc;
}

SmoothFollow& follow_of(engine::Object& cam) {
    auto* f = cam.get_component<SmoothFollow>();
    if (!f) engine::throw_missing_component(SmoothFollow::kTypeName);
    return *f;
}

}  // namespace

void camcontroller::on_start() {
    currentLevel = GlobalScripts::CurrLevelIndex;
    swichposition();
}

void camcontroller::swichposition() {
    // 1. Play stays hidden while the viewpoints run.
    ui_controller().PlayButton->set_active(false);
    // 2. Past the last viewpoint the intro ends:
    if (num >= static_cast<int>(camposition.size())) {
        // The Play control must not come up while a timed intro has still to start the level's
        // objectives; and the pause below would freeze that intro for good. Hold the last view
        // until it has ended.
        if (LevelIntro::any_running()) {
            invoke("swichposition", 0.0f);
            return;
        }
        Maincam->set_active(true);
        introcam->set_active(false);
        num = 0;
        ui_controller().PlayButton->set_active(true);
        engine::set_time_scale(0.0f);
        return;
    }
    // 3. One viewpoint per frame.
    follow_of(*introcam).target = camposition.at(static_cast<size_t>(num));
    num += 1;
    invoke("swichposition", 0.0f);
}

void camcontroller::lastcam() {
    introcam->set_active(true);
    follow_of(*introcam).target = campoint;
}

void camcontroller::describe(engine::TypeBuilder<camcontroller>& t) {
    t.field("Maincam", &camcontroller::Maincam);
    t.field("introcam", &camcontroller::introcam);
    t.field("campoint", &camcontroller::campoint);
    t.field("camposition", &camcontroller::camposition);
    t.field("num", &camcontroller::num);
    t.field("currentLevel", &camcontroller::currentLevel);
    t.op("swichposition", &camcontroller::swichposition);
    t.op("lastcam", &camcontroller::lastcam);
}
ENGINE_REGISTER_COMPONENT(camcontroller)
