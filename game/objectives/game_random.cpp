#include "game/objectives/game_random.hpp"

std::mt19937& game_random() {
    static std::mt19937 generator(GameRandom::kDefaultSeed);
    return generator;
}

void GameRandom::set_seed(std::uint32_t n) {
    game_random().seed(n);
}

float GameRandom::range(float lo, float hi) {
    // Drawn by hand rather than with std::uniform_real_distribution, whose algorithm differs
    // between standard libraries: the same seed gives the same run everywhere.
    const std::uint32_t bits = game_random()();
    const double unit = static_cast<double>(bits) / 4294967295.0;
    return static_cast<float>(lo + (hi - lo) * unit);
}
