#pragma once
// Whether the device can reach the network at all. No host is contacted: the answer comes from
// the local interfaces, so it is cheap enough to ask every frame.
#include <optional>

namespace engine {

/// True when a non-loopback interface is up and has an IPv4 or IPv6 address; false when the
/// game was started offline (set_offline) whatever the interfaces say.
bool network_reachable();

/// Forces network_reachable() to false while on (the --offline command-line option).
void set_offline(bool offline);

/// Replaces the interface check by a fixed answer; nullopt restores the real check. For tests;
/// set_offline(true) still wins over an override of true.
void set_reachability_override(std::optional<bool> reachable);

}  // namespace engine
