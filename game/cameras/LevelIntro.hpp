#pragma once
// The timed level intro: shows a sequence of viewpoints while the main camera draws the intro
// layers, then starts the level (objective mechanics first, then the play state). While it runs
// the Play control stays hidden, so the level cannot be started before its objectives exist.
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/render/camera.hpp"

class SmoothFollow;

/// One viewpoint of the intro and the seconds until the next one.
struct CamDummyDelay {
    engine::ObjectRef CamDummy;
    float delay = 0.0f;

    static void describe(engine::RecordBuilder<CamDummyDelay>& r);
};

class LevelIntro : public engine::Component {
    ENGINE_COMPONENT(LevelIntro)
  public:
    engine::Ref<engine::Camera> MainCam;
    // The main camera's layers: Before is restored when the intro ends, After is shown during it.
    engine::LayerMask Before = engine::LayerMask::everything();
    engine::LayerMask After = engine::LayerMask::everything();
    engine::Ref<engine::Camera> Cam;
    engine::Ref<SmoothFollow> CamScript;
    std::vector<engine::ObjectRef> ToEnable;
    std::vector<CamDummyDelay> CamDummies;
    bool DontRotate = false;
    float delay = 0.0f;
    int index = 0;
    float Cdelay = 0.0f;

    static void describe(engine::TypeBuilder<LevelIntro>& t);

    /// Ends the intro and starts the level: InitObjeiveMech, then StartPlay.
    void EndIt();
    /// True between an enable and EndIt.
    bool running() const { return running_; }
    /// True while some active intro has not yet run its EndIt.
    static bool any_running();

  protected:
    void on_enable() override;
    void on_late_update() override;

  private:
    void SwitchDummy();
    bool running_ = false;  // between an enable and EndIt
};
