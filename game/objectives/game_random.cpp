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

std::size_t GameRandom::index(std::size_t count) {
    // Rejection keeps every index equally likely (a plain modulo favours the low ones), and is
    // the same everywhere, unlike std::uniform_int_distribution.
    const std::uint32_t n = static_cast<std::uint32_t>(count);
    const std::uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % n;
    std::uint32_t bits = game_random()();
    while (bits >= limit) bits = game_random()();
    return bits % n;
}
