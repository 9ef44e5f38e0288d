#pragma once
// The destroyer: every shootable prop or vehicle that dies is handed to it. It shows the
// explosion, removes the object, completes the objective for the level's mission object, takes
// down what belongs to an exploded barrel, and wrecks traffic cars that run into its object.
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class KT_RocketColisionChecker : public engine::Component {
    ENGINE_COMPONENT(KT_RocketColisionChecker)
  public:
    static inline engine::Ref<KT_RocketColisionChecker> instance;

    engine::TemplateRef bulletCarExplosion;
    engine::TemplateRef dummyCar;
    engine::TemplateRef bulletImpactFX;
    std::vector<engine::ObjectRef> Mission_OBJ;
    std::vector<engine::ObjectRef> Explosives;
    std::vector<engine::ObjectRef> Assosiated_Obj;
    engine::AudioClipRef expsound;
    int curLevel = 0;
    engine::ObjectRef temp;

    static void describe(engine::TypeBuilder<KT_RocketColisionChecker>& t);
    /// Clears the shared instance (tests only).
    static void reset() { instance = nullptr; }

    /// Destroys colinfo with a blast; a mission object also completes the objective and an
    /// explosive takes its associated objects down. An already inactive object is ignored.
    void show_damgaecar(engine::ObjectRef colinfo);

    /// Seconds after which the parts of a traffic-car wreck are destroyed.
    static constexpr float kWreckLifetime = 3.0f;

  protected:
    void on_start() override;
    void on_collision_enter(const engine::Collision& c) override;

  private:
    void blast_at(engine::Object& x);
    void wreck_traffic_car(engine::Object& car);
};
