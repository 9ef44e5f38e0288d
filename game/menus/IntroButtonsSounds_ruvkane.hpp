#pragma once
// A timed sequence of sound clips on an intro screen, played by the object's audio source:
// clip1 four times, then clip2, then clip3 looping.
#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/routine.hpp"
#include "engine/core/type_registry.hpp"

class IntroButtonsSounds_ruvkane : public engine::Component {
    ENGINE_COMPONENT(IntroButtonsSounds_ruvkane)
  public:
    engine::AudioClipRef clip1;
    engine::AudioClipRef clip2;
    engine::AudioClipRef clip3;
    float timee1 = 0.0f;
    float timee2 = 0.0f;
    float timee3 = 0.0f;
    float timee4 = 0.0f;
    float timee5 = 0.0f;  // not read by the sequence

    static void describe(engine::TypeBuilder<IntroButtonsSounds_ruvkane>& t);

    /// The sequence, in scaled game time.
    engine::Routine playSounds();

  protected:
    void on_start() override;

  private:
    engine::AudioSource& source();
};
