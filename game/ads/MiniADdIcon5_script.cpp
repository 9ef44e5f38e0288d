/*
 * Registers MiniADdIcon5_script as a component, so the engine knows the type.
 */
#include "game/ads/MiniADdIcon5_script.hpp"

namespace WexAdSdk {

ENGINE_REGISTER_COMPONENT(MiniADdIcon5_script)

}  // namespace WexAdSdk
