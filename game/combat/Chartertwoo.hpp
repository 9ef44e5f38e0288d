#pragma once
// The calm path follower of a deer (the flight switch turns it off).
#include "game/combat/path_follower.hpp"

class Chartertwoo : public PathFollower {
    ENGINE_COMPONENT(Chartertwoo)
  public:
    static void describe(engine::TypeBuilder<Chartertwoo>& t) { describe_fields(t); }
};
