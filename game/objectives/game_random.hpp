#pragma once
// The one random generator behind the game's random draws (the traffic-car wreck impulses), so
// that a run started with the same seed plays out the same.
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
};
