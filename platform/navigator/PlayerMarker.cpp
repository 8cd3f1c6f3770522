/*
 * Exposes the object that carries a marker through a getter returning its address.
 */
#include "platform/navigator/PlayerMarker.h"

#include "platform/engine/core/GameObject.h"

namespace navigator {

void PlayerMarker::Describe(engine::TypeBuilder<PlayerMarker>& t) {
  t.Getter("object", [](const PlayerMarker& m) { return &m.gameObject(); });
}

}  // namespace navigator
