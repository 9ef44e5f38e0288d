// network_reachable(): the offline switch, the test override and the interface rule.
#include "engine/net/reachability.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/net/interfaces.hpp"

namespace {

class ReachabilityTest : public ::testing::Test {
  protected:
    // Both settings outlive a single test, so they are put back here; a switch or override left on
    // would decide the answer in the next test.
    void TearDown() override {
        engine::set_offline(false);
        engine::set_reachability_override(std::nullopt);
    }
};

TEST_F(ReachabilityTest, OfflineSwitchWinsOverEverything) {
    engine::set_reachability_override(true);
    EXPECT_TRUE(engine::network_reachable());
    engine::set_offline(true);
    EXPECT_FALSE(engine::network_reachable());
    // Switching offline mode off brings back the override set before it, so the switch hides the
    // override and does not clear it.
    engine::set_offline(false);
    EXPECT_TRUE(engine::network_reachable());
    engine::set_reachability_override(false);
    EXPECT_FALSE(engine::network_reachable());
}

TEST_F(ReachabilityTest, OfflineSwitchOverridesTheRealInterfaces) {
    engine::set_offline(true);
    EXPECT_FALSE(engine::network_reachable());
}

// A hand-made getifaddrs list.
class InterfaceList {
  public:
    InterfaceList& add(const char* name, unsigned flags, int family) {
        ifaddrs& entry = entries_.emplace_back();
        entry.ifa_name = const_cast<char*>(name);
        entry.ifa_flags = flags;
        // A negative family leaves ifa_addr null, because emplace_back() value-initialises the
        // entry. Otherwise the family goes into a zeroed sockaddr_storage in the second deque,
        // whose address must not move when later ones are added.
        if (family >= 0) {
            sockaddr_storage& address = addresses_.emplace_back();
            address = {};
            address.ss_family = static_cast<sa_family_t>(family);
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&address);
        }
        return *this;
    }
    // The links are set here and not in add(), so head() has to be called after the last add().
    // With two entries the first points to the second and the second to null; an empty list gives
    // null.
    const ifaddrs* head() {
        for (std::size_t i = 0; i < entries_.size(); ++i)
            entries_[i].ifa_next = i + 1 < entries_.size() ? &entries_[i + 1] : nullptr;
        return entries_.empty() ? nullptr : &entries_.front();
    }

  private:
    std::deque<ifaddrs> entries_;  // deque: pointers into it stay valid while adding
    std::deque<sockaddr_storage> addresses_;
};

TEST(InterfaceRule, NeedsAnUpNonLoopbackInterfaceWithAnAddress) {
    constexpr int no_address = -1;
    const unsigned up = IFF_UP | IFF_RUNNING;
    const unsigned loop = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;
    struct Case {
        std::string what;
        std::vector<std::tuple<const char*, unsigned, int>> entries;
        bool reachable;
    };
    // The last row puts a loopback, a link-layer and a down entry before eth2, so a walk that gave
    // up at the first entry it rejects would fail there.
    const std::vector<Case> cases = {
        {"no interfaces", {}, false},
        {"loopback only", {{"lo", loop, AF_INET}, {"lo", loop, AF_INET6}}, false},
        {"link layer only", {{"lo", loop, AF_INET}, {"eth0", up, AF_PACKET}}, false},
        {"interface down", {{"eth0", 0u, AF_INET}}, false},
        {"up without address", {{"eth0", up, no_address}}, false},
        {"up with IPv4", {{"eth0", up, AF_INET}}, true},
        {"up with IPv6", {{"wlan0", up, AF_INET6}}, true},
        {"usable one last",
         {{"lo", loop, AF_INET},
          {"eth0", up, AF_PACKET},
          {"eth1", 0u, AF_INET},
          {"eth2", up, AF_INET}},
         true},
    };
    for (const Case& c : cases) {
        InterfaceList list;
        for (const auto& [name, flags, family] : c.entries) list.add(name, flags, family);
        EXPECT_EQ(engine::net_detail::has_usable_interface(list.head()), c.reachable) << c.what;
    }
}

}  // namespace
