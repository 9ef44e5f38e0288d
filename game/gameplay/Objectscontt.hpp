#pragma once
// Scene references for the last shot, found through the tag "objconn": the main camera, the
// bullet camera, and the object switched on with the bullet camera.
#include "engine/core/component.hpp"
#include "engine/core/type_registry.hpp"

class Objectscontt : public engine::Component {
    ENGINE_COMPONENT(Objectscontt)
  public:
    engine::ObjectRef Mcam;
    engine::ObjectRef Bulletcam;
    engine::ObjectRef playerr;

    static void describe(engine::TypeBuilder<Objectscontt>& t);
};
