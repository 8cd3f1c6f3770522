#include "platform/engine/render/DrawList.h"

namespace engine {

void DrawList::Clear() {
  // clear() keeps the capacity, so a list reused frame after frame seldom allocates.
  items.clear();
  views.clear();
  mainView = -1;
  lights.clear();
  shadowLight = -1;
  particles.clear();
  particleBatches.clear();
}

}  // namespace engine
