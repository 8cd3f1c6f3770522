#pragma once
// Draws a polyline on a UI rectangle as thin images, one per segment, reusing them from frame to
// frame. Points are in the parent rectangle's own space (relative to its pivot).

#include <string>
#include <vector>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Ref.h"

namespace engine {
class RectTransform;
class Image;
}  // namespace engine

namespace navigator {

// Each of a rectangle's setters lays it out again, up through its parents, even to the value
// it already has; the map sets hundreds of lines and blocks a frame, so these set only what
// differs. The rectangle ends as the setter would leave it.
void KeepAnchors(engine::RectTransform& rt, engine::Vector2 both);
void KeepPivot(engine::RectTransform& rt, engine::Vector2 pivot);
void KeepSizeDelta(engine::RectTransform& rt, engine::Vector2 size);
void KeepLocalRotation(engine::Transform& t, engine::Quaternion q);

// A map piece's rectangle and image, looked up once rather than on every draw.
struct PieceParts {
  engine::Ref<engine::RectTransform> rect;
  engine::Ref<engine::Image> image;
  // Those of go, looked up again when either is gone or belongs to another object; false when
  // go lacks one.
  bool Of(engine::GameObject& go);
};

class LinePool {
 public:
  explicit LinePool(std::string name) : name_(std::move(name)) {}

  // Segments between consecutive points; `pairs` instead draws points[0]-points[1],
  // points[2]-points[3], ... Unused segments are hidden.
  void Draw(engine::RectTransform& parent, const std::vector<engine::Vector2>& points, float width,
            engine::Color colour, bool pairs = false);
  void Hide();
  // Segments drawn by the last Draw.
  int shown() const { return shown_; }

 private:
  engine::GameObject* Segment(engine::RectTransform& parent, size_t i);

  std::string name_;
  std::vector<engine::Ref<engine::GameObject>> segments_;
  std::vector<PieceParts> parts_;
  int shown_ = 0;
  // What the last Draw drew, so that an unchanged line costs a compare and no layout.
  std::vector<engine::Vector2> drawn_;
  float drawnWidth_ = 0;
  engine::Color drawnColour_{};
  bool drawnPairs_ = false;
  bool hasDrawn_ = false;
};

}  // namespace navigator
