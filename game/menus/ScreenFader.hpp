#pragma once
// Fades a screen image or a sprite in (to opaque white, its own colours) or out (to transparent
// black) on real time, so a fade also runs while the game is paused. A fade never ends by
// itself: it approaches its goal and stays on.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/ui.hpp"

class ScreenFader : public engine::Component {
    ENGINE_COMPONENT(ScreenFader)
  public:
    float fadeSpeed = 1.0f;  // interpolation rate per second of real time
    engine::Ref<engine::SpriteRenderer> sr;
    engine::Ref<engine::Image> FadeImg;
    bool DoFade = false;
    bool UnDoFade = false;

    /// Starts fading out at setfadespeed (and stops a fade in).
    void FadeToBlack(float setfadespeed);
    /// Starts fading in at setfadespeed (and stops a fade out).
    void FadeToClear(float setfadespeed);

    static void describe(engine::TypeBuilder<ScreenFader>& t);

  protected:
    void on_start() override;
    void on_update() override;
};
