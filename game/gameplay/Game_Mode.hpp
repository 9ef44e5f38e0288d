#pragma once
// The difficulty: "Easy", "Medium" or "Hard". Not saved: every run starts at "Medium".
// No scene carries it; only its static field is used, so it is registered as a static holder.
#include <string>

#include "engine/core/type_registry.hpp"

class Game_Mode {
  public:
    Game_Mode() = delete;
    static inline std::string CurrentMode = "Medium";

    static void describe(engine::TypeBuilder<Game_Mode>& t);
    /// Back to the start-of-process value (tests only).
    static void reset() { CurrentMode = "Medium"; }
};
