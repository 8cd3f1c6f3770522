#pragma once
// Moving a rectangle to an edge of its parent while keeping its size. s picks the edge: each
// component is 0 or 1. Both read the rectangle's current size (w, h) first.
//
//   SetStretchAnchorToFarSide: pivot ((sx+1)/2, (sy+1)/2), anchors (sx, sy)..(1, 1),
//                              anchored position 0, size offset (sx*w, sy*h).
//   SetStretchAnchorToSide:    pivot (sx/2, sy/2), anchors (0, 0)..(sx, sy),
//                              anchored position 0, size offset ((1-sx)*w, (1-sy)*h).
//
// So (0, 1) to the far side spans the parent's top edge, and (1, 0) to the side its bottom edge.

#include "platform/engine/core/Math.h"

namespace engine {

class RectTransform;

void SetStretchAnchorToFarSide(RectTransform& t, Vector2 s);
void SetStretchAnchorToSide(RectTransform& t, Vector2 s);

}  // namespace engine
