#pragma once
// Routines: timed sequences written as C++20 coroutines. A component starts one with
// start_routine(); it runs at once up to its first wait, and then resumes in the frame's
// routine pass when its wait is over. It stops when its object is deactivated or its
// component destroyed; an exception inside it ends that routine only, with a log line.
//
//   engine::Routine Foo::blink() {
//       co_await engine::wait_seconds(3.0f);   // scaled time
//       panel->set_active(false);
//   }
#include <coroutine>
#include <exception>
#include <functional>
#include <type_traits>

namespace engine {

struct RoutineWait {
    enum class Kind { None, Scaled, Real, NextFrame, Until };
    Kind kind = Kind::None;
    double until = 0.0;  // time at which a Scaled/Real wait ends
    long frame = 0;      // frame in which the wait began (a wait never ends in that frame)
    std::function<bool()> condition;
};

class Routine {
  public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Routine get_return_object() {
            return Routine{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = o.h_;
            o.h_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() { reset(); }

    /// Gives up ownership of the coroutine (the runtime takes it).
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

  private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

namespace detail {
/// Current scaled time, real time and frame number (defined by the runtime).
double scaled_now();
double real_now();
long frame_now();

/// The awaiter of wait_until: it carries the condition (a std::function).
struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

/// The awaiter of the time waits. It holds no condition and stays trivially destructible: this
/// compiler may destroy a temporary of a co_await expression twice, which only a type with a
/// destructor notices.
struct TimeWaitAwaiter {
    RoutineWait::Kind kind = RoutineWait::Kind::None;
    double until = 0.0;
    long frame = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        RoutineWait& w = h.promise().wait;
        w.kind = kind;
        w.until = until;
        w.frame = frame;
        w.condition = nullptr;
    }
    void await_resume() const noexcept {}
};
static_assert(std::is_trivially_destructible_v<TimeWaitAwaiter>);
}  // namespace detail

/// Waits seconds of scaled game time (stands still while the time scale is 0).
inline detail::TimeWaitAwaiter wait_seconds(float seconds) {
    return {RoutineWait::Kind::Scaled, detail::scaled_now() + seconds, detail::frame_now()};
}
/// Waits seconds of real time, whatever the time scale.
inline detail::TimeWaitAwaiter wait_real_seconds(float seconds) {
    return {RoutineWait::Kind::Real, detail::real_now() + seconds, detail::frame_now()};
}
/// Waits until the next frame's routine pass.
inline detail::TimeWaitAwaiter next_frame() {
    return {RoutineWait::Kind::NextFrame, 0.0, detail::frame_now()};
}
/// Waits until condition() is true, checked once per frame from the next frame on. Bind the
/// awaiter to a named local and await that (`auto w = engine::wait_until(...); co_await w;`),
/// never `co_await engine::wait_until(...)` directly: this compiler can destroy the temporary
/// (and the condition's captures, a shared_ptr say) twice.
inline detail::WaitAwaiter wait_until(std::function<bool()> condition) {
    return {{RoutineWait::Kind::Until, 0.0, detail::frame_now(), std::move(condition)}};
}

}  // namespace engine
