#pragma once
// Step routines on C++20 coroutines. A routine is a function returning Routine that waits with
//   co_await WaitForSeconds(s);          // game time, held while timeScale is 0
//   co_await WaitForSecondsRealtime(s);  // real time
//   co_await NextFrame();
//   co_await OtherRoutine();             // runs a nested routine to its end
// A wait resumes no earlier than the next frame. Routines are started by and owned by a
// Behaviour (StartCoroutine) and end with it.
//
// A nested routine is entered, and its caller resumed when it ends, by the scheduler's loop
// (RoutineState::next) rather than by returning a handle from await_suspend: that symmetric
// transfer needs tail calls, which WebAssembly builds cannot count on.

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/engine/core/CoroutineSupport.h"

namespace engine {

struct RoutineState;

namespace detail {
// Has the scheduler run h as soon as the routine now running has suspended.
void RunNext(RoutineState* root, coro::coroutine_handle<> h);
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    RoutineState* root = nullptr;
    coro::coroutine_handle<> continuation;  // the routine awaiting this one, if nested

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      void await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }

  // Awaiting a routine runs it nested, inside the awaiting routine's frame.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  template <class P>
  void await_suspend(coro::coroutine_handle<P> awaiting) noexcept {
    RoutineState* root = awaiting.promise().root;
    handle_.promise().root = root;
    handle_.promise().continuation = awaiting;
    detail::RunNext(root, handle_);
  }
  void await_resume() const noexcept {}

  Handle handle() const { return handle_; }
  Handle release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

enum class WaitKind : uint8_t { None, NextFrame, GameTime, RealTime };

// What the innermost suspended routine waits for; kept on the root entry of the scheduler.
struct RoutineState {
  coro::coroutine_handle<> leaf;
  // Set by a routine that suspended only to hand over to another (entering a nested routine, or
  // ending one and going back to its caller): the scheduler resumes it before anything else.
  coro::coroutine_handle<> next;
  WaitKind wait = WaitKind::None;
  double until = 0;
  uint64_t suspendedFrame = 0;
  bool finished = false;
  bool failed = false;
};

namespace detail {
// Resumes the routine's innermost wait, and whatever it hands over to, until it waits or ends.
void Resume(RoutineState& state);
void SuspendOn(RoutineState* root, coro::coroutine_handle<> h, WaitKind kind, double seconds);
}  // namespace detail

struct WaitForSeconds {
  double seconds;
  explicit WaitForSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendOn(h.promise().root, h, WaitKind::GameTime, seconds);
  }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  double seconds;
  explicit WaitForSecondsRealtime(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendOn(h.promise().root, h, WaitKind::RealTime, seconds);
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const {
    detail::SuspendOn(h.promise().root, h, WaitKind::NextFrame, 0);
  }
  void await_resume() const noexcept {}
};

}  // namespace engine
