#include "platform/engine/core/Coroutine.h"

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Log.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
  promise_type& p = h.promise();
  // A failed nested routine ends the whole routine rather than letting its caller go on.
  if (p.continuation && !(p.root && p.root->failed)) return p.continuation;
  if (p.root) p.root->finished = true;
  return std::noop_coroutine();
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
void SuspendOn(RoutineState* root, std::coroutine_handle<> h, WaitKind kind, double seconds) {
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
