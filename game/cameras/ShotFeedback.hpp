#pragma once
// What the player's shot did, on the HUD: a hit mark round the aim point for a moment when a
// shot hurts something, red when it kills, and a kill confirmation below it. It sits on its
// own interface object, apart from the HUD's own elements, and counts real time, so the slow
// motion of a kill does not hold it up.
#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/type_registry.hpp"

class ShotFeedback : public engine::Component {
    ENGINE_COMPONENT(ShotFeedback)
  public:
    engine::ObjectRef hit_mark;   // an image: shown on a hit
    engine::ObjectRef kill_text;  // a text: shown on a kill
    float mark_seconds = 0.3f;    // real time
    float kill_seconds = 1.8f;    // real time
    engine::Vec4 hit_color{1.0f, 1.0f, 1.0f, 0.95f};
    engine::Vec4 kill_color{0.95f, 0.15f, 0.1f, 1.0f};
    std::string kill_message = "KILL CONFIRMED";

    /// The one in the scene (set when created).
    static inline engine::Ref<ShotFeedback> instance;

    /// The shot hurt something; killed: it died of it.
    void hit(bool killed);
    /// Real seconds the mark and the confirmation have still to show.
    float mark_left() const;
    float kill_left() const;

    /// What a shot of the player's gun did to target whose health was health_before (nothing
    /// when it has no health): a hit when its health fell, a kill when a character died of it.
    static void report(const engine::Object& target, float health_before);

    static void describe(engine::TypeBuilder<ShotFeedback>& t);

  protected:
    void on_create() override;
    void on_destroy() override;
    void on_update() override;

  private:
    void show();
    double mark_until_ = -1.0;
    double kill_until_ = -1.0;
    bool killed_ = false;
};
