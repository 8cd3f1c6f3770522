#pragma once
// Lays out the canvases and routes touches to the UI. Made by the first canvas that is enabled.
//
// Touches are handled in Phase::Input right after the input system has taken the frame's
// touches. A finger that goes down hits the topmost raycast target under it (the canvas with the
// highest sort order first; within a canvas, what comes later in the hierarchy, which is drawn on
// top). The hit goes to the first button or slider among the target and its parents: that is
// pressed. Dragging further than the drag threshold hands the finger to the first slider or scroll
// view in the same chain, and a pressed button then no longer clicks. A button clicks when the
// finger that pressed it lifts while still over it. A raycast target with nothing to press behind
// it (a dialog's backdrop) just swallows the touch.
//
// Layout runs in Phase::EndOfFrame, and on demand before touches are tested.

#include <array>
#include <vector>

#include "platform/engine/core/Engine.h"
#include "platform/engine/core/Math.h"
#include "platform/engine/core/Rect.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/input/Touch.h"

namespace engine {

class Canvas;
class Graphic;
class Selectable;
class Slider;
class ScrollRect;

class UISystem final : public EngineSystem {
 public:
  // One graphic as it goes on the screen, back to front.
  struct DrawItem {
    Graphic* graphic;
    const Canvas* canvas;
    // Screen pixels: bottom-left, top-left, top-right, bottom-right.
    std::array<Vector2, 4> corners;
    // Masks it lies under; the whole screen when none.
    Rect clip;
  };

  explicit UISystem(Engine& engine);
  ~UISystem() override;

  // Screen pixels a finger must travel before a press becomes a drag.
  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels);

  // Lays out every root canvas for the current screen.
  void Layout();
  // Every visible graphic of the enabled root canvases, in drawing order. Valid until the next
  // change to the UI.
  const std::vector<DrawItem>& DrawList();
  // The topmost raycast target under a screen point, or null.
  Graphic* Raycast(Vector2 screenPoint);
  // Whether a touch there would land on the UI rather than the 3D view.
  bool IsPointerOverUI(Vector2 screenPoint) { return Raycast(screenPoint) != nullptr; }
  // Whether one of this frame's touches went down on the UI, so the 3D view (camera look) leaves
  // it alone; true in its Ended frame too. Known once the UI has handled the frame's touches.
  bool IsFingerOverUI(int fingerId) const;

  void Register(Canvas* canvas);
  void Unregister(Canvas* canvas);

 private:
  struct Pointer {
    int fingerId;
    Vector2 pressPosition;
    Ref<Selectable> press;
    Ref<Slider> slider;
    Ref<ScrollRect> scroll;
    bool dragging = false;
    bool mayClick = true;
    bool overUI = false;
  };

  void HandleTouches();
  void BuildDrawList();
  // What the walk down a canvas knows of the parent: its world pose and its rectangle's size.
  struct Frame {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    Vector2 size;
    bool started = false;  // false at the canvas itself: its pose comes from its Transform
  };
  void Collect(const Canvas& canvas, Transform& t, const Frame& parent, Rect clip);
  Graphic* Hit(Vector2 screenPoint) const;
  // The chain's handlers from a hit graphic up through its parents.
  static Selectable* PressHandler(Graphic* hit);
  static void DragHandlers(Graphic* hit, Slider** slider, ScrollRect** scroll);
  void Began(const Touch& t);
  void Moved(Pointer& p, Vector2 at);
  void Ended(Pointer& p, Vector2 at, bool canceled);

  Engine& engine_;
  int inputHandler_ = 0, layoutHandler_ = 0;
  float dragThreshold_ = 10;
  std::vector<Ref<Canvas>> canvases_;
  std::vector<DrawItem> drawList_;
  std::vector<Pointer> pointers_;
  std::vector<int> uiFingers_;
  bool stale_ = true;  // a click may have changed what is on screen
};

}  // namespace engine
