/*
 * Registers a graphic's touch flag and the alpha of its own colour, without the tint, and looks up
 * its rectangle afresh on each call.
 */
#include "platform/engine/ui/Graphic.h"

#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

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
