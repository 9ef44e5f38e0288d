/*
 * Registers the slot 3 icon; its behaviour comes from MiniADdIconSlot<3>.
 */
#include "game/ads/MiniADdIcon4_script.hpp"

namespace WexAdSdk {

ENGINE_REGISTER_COMPONENT(MiniADdIcon4_script)

}  // namespace WexAdSdk
