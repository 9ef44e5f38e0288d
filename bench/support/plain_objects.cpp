/*
 * Picks a concrete class by kind and hands it out as an owning base pointer; any kind but Other
 * yields the ticker.
 */
#include "bench/support/plain_objects.hpp"

namespace bench {

PlainBase::~PlainBase() = default;

namespace {

struct PlainTicker final : PlainBase {
    void update() override { ++ticks; }
};

struct PlainOther final : PlainBase {
    void update() override { ticks += 1000; }
};

}  // namespace

std::unique_ptr<PlainBase> make_plain(PlainKind kind) {
    if (kind == PlainKind::Other) return std::make_unique<PlainOther>();
    return std::make_unique<PlainTicker>();
}

}  // namespace bench
