#include "platform/engine/core/Coroutine.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"

namespace engine {

void Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A failed nested routine ends the whole routine rather than letting its caller go on.
  if (p.continuation && !(p.root && p.root->failed)) {
    detail::RunNext(p.root, p.continuation);
    return;
  }
  if (p.root) p.root->finished = true;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("routine stopped by an error: {}", e.what());
  } catch (...) {
    Log::Error("routine stopped by an unknown error");
  }
  if (root) root->failed = true;
}

namespace detail {
void RunNext(RoutineState* root, coro::coroutine_handle<> h) {
  if (!root) return;  // a routine resumed outside the scheduler; nothing will run it
  root->leaf = h;
  root->next = h;
}

void Resume(RoutineState& state) {
  // One resume per hand-over, in a loop instead of nested calls: a routine that awaits many
  // nested ones in a row does not deepen the stack.
  coro::coroutine_handle<> h = state.leaf;
  for (;;) {
    state.next = {};
    h.resume();
    if (!state.next) return;
    h = state.next;
  }
}

void SuspendOn(RoutineState* root, coro::coroutine_handle<> h, WaitKind kind, double seconds) {
  if (!root) return;  // a routine resumed outside the scheduler; nothing will wake it
  Engine& e = Engine::Current();
  root->leaf = h;
  root->wait = kind;
  root->suspendedFrame = e.frameCount();
  if (kind == WaitKind::GameTime) root->until = e.time() + seconds;
  if (kind == WaitKind::RealTime) root->until = e.realtimeSinceStartup() + seconds;
}
}  // namespace detail

}  // namespace engine
