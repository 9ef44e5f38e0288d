/*
 * Registers the slot 2 icon; its behaviour comes from MiniADdIconSlot<2>.
 */
#include "game/ads/MiniADdIcon3_script.hpp"

namespace WexAdSdk {

ENGINE_REGISTER_COMPONENT(MiniADdIcon3_script)

}  // namespace WexAdSdk
