#pragma once
// Plain objects for the baselines of bench_core: a base class with a virtual update and two
// classes derived from it. The classes live in their own file, so a loop over PlainBase
// pointers elsewhere cannot know which update it meets and has to make the virtual call (with
// a single derived class in the loop's own file the compiler proves the type, inlines the body
// and the "virtual" loop calls nothing).
#include <memory>
#include <vector>

namespace bench {

struct PlainBase {
    virtual ~PlainBase();
    virtual void update() = 0;
    long ticks = 0;
};

enum class PlainKind { Ticker, Other };

/// A PlainTicker (update adds 1 to ticks) or a PlainOther (update adds 1000).
std::unique_ptr<PlainBase> make_plain(PlainKind kind);

}  // namespace bench
