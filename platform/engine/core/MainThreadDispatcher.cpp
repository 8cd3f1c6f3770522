/*
 * Queues steps under a mutex and runs them in batches outside it, keeping one failed step from
 * stopping the rest.
 */
#include "platform/engine/core/MainThreadDispatcher.h"

#include <exception>

#include "platform/engine/core/Log.h"

namespace engine {

namespace {
struct Posted {
  std::function<void()> step;
  ObjectHandle owner;
};
std::mutex g_mutex;
std::vector<Posted> g_queue;
}  // namespace

void MainThreadDispatcher::Post(std::function<void()> step, ObjectHandle owner) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back({std::move(step), owner});
}

void MainThreadDispatcher::Drain() {
  std::vector<Posted> batch;
  {
    std::lock_guard lock(g_mutex);
    // Empties the queue in one move, so the lock is free while steps run and a step may itself
    // call Post without deadlock.
    batch.swap(g_queue);
  }
  for (auto& p : batch) {
    if (p.owner && !ObjectTable::Resolve(p.owner)) continue;
    try {
      p.step();
    } catch (const std::exception& e) {
      Log::Error("dispatched step failed: {}", e.what());
    } catch (...) {
      Log::Error("dispatched step failed");
    }
  }
}

size_t MainThreadDispatcher::PendingCount() {
  std::lock_guard lock(g_mutex);
  return g_queue.size();
}

}  // namespace engine
