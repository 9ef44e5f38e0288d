/*
 * Describes the component's three object references to the type registry; it adds no behaviour.
 */
#include "game/gameplay/Objectscontt.hpp"

void Objectscontt::describe(engine::TypeBuilder<Objectscontt>& t) {
    t.field("Mcam", &Objectscontt::Mcam);
    t.field("Bulletcam", &Objectscontt::Bulletcam);
    t.field("playerr", &Objectscontt::playerr);
}
ENGINE_REGISTER_COMPONENT(Objectscontt)
