/*
 * Registers the slot 1 icon; its behaviour comes from MiniADdIconSlot<1>.
 */
#include "game/ads/MiniADdIcon2_script.hpp"

namespace WexAdSdk {

ENGINE_REGISTER_COMPONENT(MiniADdIcon2_script)

}  // namespace WexAdSdk
