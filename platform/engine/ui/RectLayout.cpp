/*
 * Places a rectangle against its parent through RectTransform's setters.
 */
#include "platform/engine/ui/RectLayout.h"

#include "platform/engine/ui/RectTransform.h"

namespace engine {

void SetStretchAnchorToFarSide(RectTransform& t, Vector2 s) {
  // Read before the anchors change, because size() depends on them: with s (0, 1), 300 by 40 gives
  // size delta (0, 40).
  const Vector2 size = t.size();
  t.SetPivot({(s.x + 1) / 2, (s.y + 1) / 2});
  t.SetAnchors(s, {1, 1});
  t.SetAnchoredPosition({0, 0});
  t.SetSizeDelta({s.x * size.x, s.y * size.y});
}

void SetStretchAnchorToSide(RectTransform& t, Vector2 s) {
  const Vector2 size = t.size();
  t.SetPivot({s.x / 2, s.y / 2});
  t.SetAnchors({0, 0}, s);
  t.SetAnchoredPosition({0, 0});
  t.SetSizeDelta({(1 - s.x) * size.x, (1 - s.y) * size.y});
}

}  // namespace engine
