#include "platform/navigator/PlayerMarker.h"

#include "platform/engine/GameObject.h"

namespace navigator {

void PlayerMarker::Describe(engine::TypeBuilder<PlayerMarker>& t) {
  t.Getter("object", [](const PlayerMarker& m) { return &m.gameObject(); });
}

}  // namespace navigator
