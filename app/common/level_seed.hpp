#pragma once
// The seed a level is played from: made from the session's seed, the level, and how many times
// that level has been started in the session, so that a level plays out the same whatever was
// played before it. A salt keeps the game's draws and the autopilot's apart.
#include <cstdint>
#include <initializer_list>

namespace app {

inline constexpr std::uint64_t kGameSalt = 0x67616d65;   // the game's random draws
inline constexpr std::uint64_t kPilotSalt = 0x70696c6f;  // the human-limited autopilot's

inline std::uint32_t level_seed(std::uint64_t session_seed, int level, int attempt,
                                std::uint64_t salt) {
    // splitmix64 over the parts, one after the other.
    std::uint64_t z = session_seed;
    for (std::uint64_t part :
         {static_cast<std::uint64_t>(level), static_cast<std::uint64_t>(attempt), salt}) {
        z += 0x9e3779b97f4a7c15ull + part;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
    }
    return static_cast<std::uint32_t>(z);
}

}  // namespace app
