#pragma once
// The path follower that the flight switch turns on and that death and the killing shot turn
// off; it also moves targets and vehicles that walk a path from the start.
#include "game/combat/path_follower.hpp"

class CharterScript : public PathFollower {
    ENGINE_COMPONENT(CharterScript)
  public:
    static void describe(engine::TypeBuilder<CharterScript>& t) { describe_fields(t); }
};
