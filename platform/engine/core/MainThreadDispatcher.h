#pragma once
// Work that other threads hand to the main thread. Posted steps run once per frame, in posting
// order; a step bound to an owner is dropped when the owner is gone by then.

#include <functional>
#include <mutex>
#include <vector>

#include "platform/engine/core/Object.h"

namespace engine {

class MainThreadDispatcher {
 public:
  // Any thread.
  static void Post(std::function<void()> step, ObjectHandle owner = {});
  // Main thread: runs what was posted before the call; steps posted meanwhile wait a frame.
  static void Drain();
  static size_t PendingCount();
};

}  // namespace engine
