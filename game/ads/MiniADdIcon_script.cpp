/*
 * Registers the slot 0 icon; its behaviour comes from the base template.
 */
#include "game/ads/MiniADdIcon_script.hpp"

namespace WexAdSdk {

ENGINE_REGISTER_COMPONENT(MiniADdIcon_script)

}  // namespace WexAdSdk
