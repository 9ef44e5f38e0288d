/*
 * Registers the components PlayerCamRoot and rotation with the engine.
 */
#include "game/cameras/PlayerCamRoot.hpp"
#include "game/cameras/rotation.hpp"

ENGINE_REGISTER_COMPONENT(PlayerCamRoot)
ENGINE_REGISTER_COMPONENT(rotation)
