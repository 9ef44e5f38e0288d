#pragma once
// Private to engine/net (and its tests): the interface rule behind network_reachable().
struct ifaddrs;

namespace engine::net_detail {

/// True when some entry of the getifaddrs list is up, not loopback, and carries an IPv4 or
/// IPv6 address.
bool has_usable_interface(const ifaddrs* list);

}  // namespace engine::net_detail
