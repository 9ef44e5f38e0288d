/*
 * Tells whether the machine seems to have a network, by looking at its interfaces without sending
 * anything. Forced offline wins over the override, and the override wins over the real lookup.
 * Both settings are atomics, so they can be changed while another thread asks.
 */
#include "engine/net/reachability.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>

#include "engine/net/interfaces.hpp"

namespace engine {

namespace {

std::atomic<bool> offline_forced{false};
// -1: no override, 0: unreachable, 1: reachable.
std::atomic<int> override_state{-1};

}  // namespace

namespace net_detail {

bool has_usable_interface(const ifaddrs* list) {
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6)
            continue;  // link-layer entries (AF_PACKET) say nothing about an address
        if ((entry->ifa_flags & IFF_UP) && !(entry->ifa_flags & IFF_LOOPBACK)) return true;
    }
    return false;
}

}  // namespace net_detail

bool network_reachable() {
    if (offline_forced.load()) return false;
    if (int state = override_state.load(); state >= 0) return state == 1;
    ifaddrs* list = nullptr;
    // A failed lookup counts as unreachable; the list is not freed because none was handed out.
    if (getifaddrs(&list) != 0) return false;
    const bool reachable = net_detail::has_usable_interface(list);
    freeifaddrs(list);
    return reachable;
}

void set_offline(bool offline) {
    offline_forced.store(offline);
}

void set_reachability_override(std::optional<bool> reachable) {
    // Folds the optional into one int, so a reader never sees it half changed.
    override_state.store(reachable ? (*reachable ? 1 : 0) : -1);
}

}  // namespace engine
