/*
 * Registers a graphic's raycast flag and colour alpha for inspection, and looks up its
 * RectTransform afresh on each call.
 */
#include "platform/engine/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/RectTransform.h"

namespace engine {

void Graphic::Describe(TypeBuilder<Graphic>& t) {
  t.Field("raycastTarget", &Graphic::raycastTarget_).Getter("alpha", [](const Graphic& g) {
    return g.color_.a;
  });
}

RectTransform* Graphic::rectTransform() const {
  return gameObject().GetComponent<RectTransform>();
}

}  // namespace engine
