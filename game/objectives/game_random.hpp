#pragma once
// The one random generator behind the game's random draws (the traffic-car wreck impulses, the
// hit sounds), so that a run started with the same seed plays out the same.
#include <cstddef>
#include <cstdint>
#include <random>

/// The process-wide generator; seeded with GameRandom::kDefaultSeed until set_seed is called.
std::mt19937& game_random();

class GameRandom {
  public:
    GameRandom() = delete;
    static constexpr std::uint32_t kDefaultSeed = 1919;
    /// Reseeds the generator (the --seed option; tests).
    static void set_seed(std::uint32_t n);
    /// A float drawn uniformly from [lo, hi] with the game's generator.
    static float range(float lo, float hi);
    /// An index drawn uniformly from 0 to count - 1 with the game's generator (count > 0).
    static std::size_t index(std::size_t count);
};
