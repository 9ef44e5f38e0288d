/*
 * Registers both path follower classes with the engine's component registry.
 */
#include "game/combat/CharterScript.hpp"
#include "game/combat/Chartertwoo.hpp"

ENGINE_REGISTER_COMPONENT(Chartertwoo)
ENGINE_REGISTER_COMPONENT(CharterScript)
