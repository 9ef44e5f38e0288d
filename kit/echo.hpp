#pragma once
// Where the report of a shot comes back from: the nearest ground or ridge the sound meets on
// its way out, and how long it takes to come back to the listener.
#include "engine/core/math.hpp"

namespace kit {

struct Echo {
    engine::Vec3 point{0.0f};  // where the sound turns back (it is played from there)
    float delay = 0.0f;        // seconds from the shot until it is heard
    bool found = false;        // false: nothing met within reach; point is the fallback
};

/// Casts rays out from origin all round (a little above the horizon, where ridges stand) and
/// takes the nearest solid surface between min_distance and max_distance metres. When nothing
/// is met, the sound is taken to come back from fallback_distance metres along facing (the
/// ridges round the valley, beyond the playable ground). The delay is the path out and back
/// to listener at the speed of sound.
Echo find_echo(engine::Vec3 origin, engine::Vec3 facing, engine::Vec3 listener,
               float fallback_distance, float min_distance = 40.0f, float max_distance = 1200.0f);

}  // namespace kit
