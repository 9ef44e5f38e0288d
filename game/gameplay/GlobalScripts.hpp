#pragma once
// Process-wide state that outlives scenes: the level being played.
#include "engine/core/type_registry.hpp"

class GlobalScripts {
  public:
    GlobalScripts() = delete;
    /// Zero-based index of the level being played, or that the next gameplay scene starts.
    static inline int CurrLevelIndex = 0;

    static void describe(engine::TypeBuilder<GlobalScripts>& t);
    /// Back to the start-of-process value (tests only).
    static void reset() { CurrLevelIndex = 0; }
};
