#pragma once
// The gameplay controller's level state.
#include <cstdint>

#include "engine/core/type_registry.hpp"

enum class GameStates : std::int32_t { None = 0, Start = 1, Paused = 2 };

ENGINE_ENUM_NAMES(GameStates, {{0, "None"}, {1, "Start"}, {2, "Paused"}})
