#include "game/cameras/LevelIntro.hpp"

#include "engine/core/runtime.hpp"
#include "engine/render/camera.hpp"
#include "game/cameras/SmoothFollow.hpp"
#include "game/gameplay/RX19_Game_Controller.hpp"
#include "game/objectives/KTOne_ObjectiveHandler.hpp"

void CamDummyDelay::describe(engine::RecordBuilder<CamDummyDelay>& r) {
    r.field("CamDummy", &CamDummyDelay::CamDummy);
    r.field("delay", &CamDummyDelay::delay);
}

bool LevelIntro::any_running() {
    for (LevelIntro* intro : engine::runtime().find_components<LevelIntro>())
        if (intro->running_ && intro->is_active_and_enabled()) return true;
    return false;
}

void LevelIntro::on_enable() {
    running_ = true;
    // The fly-through is seen to its end: the level starts 1 s after the last switch (or later
    // when the scene asks for it). Every run of the intro gets its own end step, scheduled
    // first so that a viewpoint the scene lacks cannot keep the level from starting.
    float total = 0.0f;
    for (const auto& d : CamDummies) total += d.delay;
    if (delay < total + 1.0f) delay = total + 1.0f;
    cancel_invoke("EndIt");
    invoke("EndIt", delay);
    // 1. The main camera sees the intro's layers.
    if (MainCam) MainCam->culling_mask = After;
    // 2. From the first viewpoint, with no delay counted yet.
    index = 0;
    Cdelay = 0.0f;
    // 3. The intro camera and its follower.
    engine::Object& cam = Cam->object();
    CamScript = cam.get_component<SmoothFollow>();
    // 4.-5. The follower aims at the first viewpoint (and takes its rotation when told to).
    if (!CamDummies.empty()) CamScript->target = CamDummies.at(static_cast<size_t>(index)).CamDummy;
    if (DontRotate)
        cam.set_rotation(CamDummies.at(static_cast<size_t>(index)).CamDummy->rotation());
    // 6. The intro's own objects come on.
    for (const auto& o : ToEnable) o->set_active(true);
    // 7. The first viewpoint and the intro camera come on.
    CamDummies.at(0).CamDummy->set_active(true);
    cam.set_active(true);
    // 8. The next switch goes to the second viewpoint.
    index += 1;
    // 9. Switches at the running sums d0, d0+d1, ...; the last one finds no viewpoint left.
    if (CamDummies.size() >= 2) {
        for (const auto& d : CamDummies) {
            Cdelay += d.delay;
            invoke("SwitchDummy", Cdelay);
        }
    }
}

void LevelIntro::on_late_update() {
    // Until EndIt has started the objectives the Play control stays hidden (the controller shows
    // it on its first frame, and the level-0 intro camera at its own end).
    if (!running_) return;
    if (auto* gc = RX19_Game_Controller::instance.get())
        if (engine::Object* play = gc->PlayButton.get()) play->set_active(false);
}

void LevelIntro::SwitchDummy() {
    if (index >= static_cast<int>(CamDummies.size())) return;
    const CamDummyDelay& entry = CamDummies[static_cast<size_t>(index)];
    CamScript->target = entry.CamDummy;
    if (DontRotate) Cam->object().set_rotation(entry.CamDummy->rotation());
    entry.CamDummy->set_active(true);
    index += 1;
}

void LevelIntro::EndIt() {
    running_ = false;
    // 1. The main camera's layers back as they were.
    if (MainCam) MainCam->culling_mask = Before;
    // 2.-4. A viewpoint or object the scene lacks has nothing to switch off; it must not keep
    // the level from starting.
    for (const auto& d : CamDummies)
        if (d.CamDummy) d.CamDummy->set_active(false);
    if (Cam) Cam->object().set_active(false);
    for (const auto& o : ToEnable)
        if (o) o->set_active(false);
    // 5.-6. The objectives first: the Play control's StartGame copies their enemy count.
    KTOne_ObjectiveHandler::instance->InitObjeiveMech();
    RX19_Game_Controller::instance->StartPlay();
    // 7. The intro is over.
    object().set_active(false);
}

void LevelIntro::describe(engine::TypeBuilder<LevelIntro>& t) {
    t.field("MainCam", &LevelIntro::MainCam);
    t.field("Before", &LevelIntro::Before);
    t.field("After", &LevelIntro::After);
    t.field("Cam", &LevelIntro::Cam);
    t.field("CamScript", &LevelIntro::CamScript);
    t.field("ToEnable", &LevelIntro::ToEnable);
    t.field("CamDummies", &LevelIntro::CamDummies);
    t.field("DontRotate", &LevelIntro::DontRotate);
    t.field("delay", &LevelIntro::delay);
    t.field("index", &LevelIntro::index);
    t.field("Cdelay", &LevelIntro::Cdelay);
    t.op("EndIt", &LevelIntro::EndIt);
    t.op("SwitchDummy", &LevelIntro::SwitchDummy);
}
ENGINE_REGISTER_COMPONENT(LevelIntro)
