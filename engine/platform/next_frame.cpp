#include "engine/platform/next_frame.hpp"

#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine::platform_detail {
namespace {

struct Pending {
    long posted_frame = 0;
    std::function<void()> fn;
};

std::vector<Pending>& pending() {
    static std::vector<Pending> p;
    return p;
}

void flush() {
    const long frame = runtime().frame_count();
    // Calls posted while we deliver carry this frame's number and wait for the next one.
    std::vector<Pending> due;
    auto& queue = pending();
    for (auto it = queue.begin(); it != queue.end();) {
        if (it->posted_frame != frame) {
            due.push_back(std::move(*it));
            it = queue.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& p : due) {
        try {
            p.fn();
        } catch (const std::exception& e) {
            log_error(std::string("platform notification failed: ") + e.what());
        }
    }
}

// Our link in the after-update hook; it keeps whatever hook was there and calls it first.
// Installed again whenever it is missing (a runtime reset or an app that assigns the hook),
// and a second copy in the chain is harmless: a call is delivered once.
struct Pump {
    std::function<void()> previous;
    void operator()() const {
        if (previous) previous();
        flush();
    }
};

void ensure_pump() {
    auto& hook = runtime().hooks().after_update;
    if (hook && hook.target<Pump>()) return;
    hook = Pump{hook};
}

}  // namespace

void post_next_frame(std::function<void()> fn) {
    ensure_pump();
    pending().push_back({runtime().frame_count(), std::move(fn)});
}

void clear_next_frame() {
    pending().clear();
}

std::string printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine::platform_detail
