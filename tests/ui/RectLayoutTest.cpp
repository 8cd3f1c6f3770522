// Rectangles from their parents, the edge-stretching operations, the canvas scaler and the
// conversions between screen, world and local space.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/ui/RectLayout.h"
#include "tests/ui/UiFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;

// Places rectangles inside an 800x600 panel on a 1920x1080 canvas and checks where their edges
// land, how sizes follow the parent and the canvas scale, and that conversions between screen,
// world and local space undo each other. The fixture builds the canvas and the panel before each
// test; the tests hang children under them, change anchors, pivot, size or screen resolution, and
// read the result back as world corners, which are compared directly with screen pixels. Values
// that are stored or come out whole are compared exactly, while computed positions go through the
// two matchers with a tolerance.
MATCHER_P2(Near2, expected, tolerance, "") {
  return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance;
}
// Each axis is held to the tolerance on its own, so the accepted region is a box and not a sphere.
// A NaN coordinate fails the match, since comparing it gives false. With an empty description
// gMock words the failure text from the matcher's name and parameters.
MATCHER_P2(Near3, expected, tolerance, "") {
  return std::fabs(arg.x - expected.x) <= tolerance && std::fabs(arg.y - expected.y) <= tolerance &&
         std::fabs(arg.z - expected.z) <= tolerance;
}

// Drops z, so a comparison made through this says nothing about depth; tests that care about it
// use Near3 on the whole vector.
Vector2 XY(Vector3 v) {
  return {v.x, v.y};
}

// A canvas over the 1920x1080 screen with an 800x600 panel in its middle: the panel covers
// x 560..1360, y 240..840 on the screen.
class RectLayoutTest : public UiTest {
 protected:
  // Runs after the UiTest constructor has set the 1920x1080 screen and the engine exists. MakeRect
  // leaves the anchors at the parent's middle, so the panel's left edge is 960 - 400 = 560 and its
  // lower edge 540 - 300 = 240.
  RectLayoutTest() {
    canvas = MakeCanvas("Canvas");
    panel = MakeRect(canvas->transform(), "Panel", {0, 0}, {800, 600});
  }
  // Sets no layout values, so a test that leaves them alone works with the defaults: size delta
  // (100, 100), anchored position (0, 0), and anchors and pivot in the middle.
  RectTransform* Child(const char* name) {
    return engine.CreateGameObject(name, &panel->transform())->AddComponent<RectTransform>();
  }
  // Both pointers refer to components created through the engine in the base class; the fixture
  // does not delete them itself.
  Canvas* canvas;
  RectTransform* panel;
};

// The size is the anchor span times the parent's size plus sizeDelta, and the pivot sits at the
// anchor point plus the anchored position. For "stretched with margins" that gives 800 - 20 = 780
// by 600 - 40 = 560, centred on the panel.
TEST_F(RectLayoutTest, AChildsRectangleComesFromItsParentsAnchorsPivotAndSize) {
  // The vectors from anchorMin to sizeDelta are what the loop sets; local and the two screen
  // corners are what it expects back.
  struct Row {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect local;                    // rect(): relative to the pivot
    Vector2 bottomLeft, topRight;  // on the screen
  };
  // "Along the top edge" traced: width 1 * 800 + 0 = 800, height 0 * 600 + 100 = 100. The pivot
  // lands at (560 + 0.5 * 800, 840) = (960, 840), so the rectangle runs from 960 - 400 = 560 to
  // 1360 and from 840 - 100 = 740 to 840.
  const Row rows[] = {
      {"centred",
       {.5f, .5f},
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 50},
       {-50, -25, 100, 50},
       {910, 515},
       {1010, 565}},
      {"bottom-left corner, moved in",
       {0, 0},
       {0, 0},
       {0, 0},
       {10, 20},
       {100, 50},
       {0, 0, 100, 50},
       {570, 260},
       {670, 310}},
      {"top-right corner, moved in",
       {1, 1},
       {1, 1},
       {1, 1},
       {-5, -5},
       {50, 50},
       {-50, -50, 50, 50},
       {1305, 785},
       {1355, 835}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {-20, -40},
       {-390, -280, 780, 560},
       {570, 260},
       {1350, 820}},
      {"along the top edge",
       {0, 1},
       {1, 1},
       {.5f, 1},
       {0, 0},
       {0, 100},
       {-400, -100, 800, 100},
       {560, 740},
       {1360, 840}},
      // The anchored position is measured from the anchors blended by the pivot: here the
      // lower-left corner.
      {"stretched, pivot at the lower-left",
       {0, 0},
       {1, 1},
       {0, 0},
       {10, 0},
       {-100, -100},
       {0, 0, 700, 500},
       {570, 240},
       {1270, 740}},
      {"pivot on the left edge",
       {.5f, .5f},
       {.5f, .5f},
       {0, .5f},
       {0, 0},
       {200, 100},
       {0, -50, 200, 100},
       {960, 490},
       {1160, 590}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Children of earlier rows stay under the panel. They do not disturb this one, because a
    // rectangle is derived from its parent and not from its siblings.
    RectTransform* rt = Child(r.what);
    rt->SetAnchors(r.anchorMin, r.anchorMax);
    rt->SetPivot(r.pivot);
    rt->SetAnchoredPosition(r.position);
    rt->SetSizeDelta(r.sizeDelta);
    // An exact comparison works because pivot times size is a whole number in every row, for
    // example -0.5 * 780 = -390.
    EXPECT_EQ(rt->rect(), r.local);
    // The corners go clockwise from the lower left: 0 lower left, 1 upper left, 2 upper right, 3
    // lower right. The other tests that index into this array rely on the same order.
    auto corners = rt->worldCorners();
    EXPECT_THAT(XY(corners[0]), Near2(r.bottomLeft, 1e-3f));
    EXPECT_THAT(XY(corners[1]), Near2((Vector2{r.bottomLeft.x, r.topRight.y}), 1e-3f));
    EXPECT_THAT(XY(corners[2]), Near2(r.topRight, 1e-3f));
    EXPECT_THAT(XY(corners[3]), Near2((Vector2{r.topRight.x, r.bottomLeft.y}), 1e-3f));
  }
}

// Nothing is set on the bar or the icon after the panel changes, so their new places must come
// from the layout passing the change down two levels.
TEST_F(RectLayoutTest, ChildrenFollowWhenTheParentChanges) {
  RectTransform* bar = Child("Bar");
  bar->SetAnchors({0, 1}, {1, 1});
  bar->SetPivot({0.5f, 1});
  bar->SetSizeDelta({-40, 80});
  RectTransform* icon =
      engine.CreateGameObject("Icon", &bar->transform())->AddComponent<RectTransform>();
  // Both anchors sit at the middle of the bar's right edge. With the default centre pivot the
  // icon's position is that very point, and half of its 40 units stick out past the bar.
  icon->SetAnchors({1, 0.5f}, {1, 0.5f});
  icon->SetSizeDelta({40, 40});

  panel->SetSizeDelta({1000, 400});  // now x 460..1460, y 340..740
  // The bar's width is the panel's 1000 minus 40. The parentheses around Vector2 are needed
  // because the preprocessor would otherwise split the braces at the comma into two macro
  // arguments.
  EXPECT_EQ(bar->size(), (Vector2{960, 80}));
  EXPECT_THAT(XY(bar->worldCorners()[2]), Near2((Vector2{1440, 740}), 1e-3f));
  // The bar covers x 480..1440 and y 660..740, so the middle of its right edge is (1440, 700).
  EXPECT_THAT(icon->transform().position(), Near3((Vector3{1440, 700, 0}), 1e-3f));

  // The panel then covers x 960..1960 and y 540..940. The bar leaves 20 units free on each side,
  // which puts its right edge at 1960 - 20 = 1940.
  panel->SetPivot({0, 0});  // the anchored position now places the lower-left corner at the middle
  EXPECT_THAT(XY(bar->worldCorners()[2]), Near2((Vector2{1940, 940}), 1e-3f));
}

TEST_F(RectLayoutTest, ACanvasCoversTheScreenAndFollowsItsChanges) {
  RectTransform* corner = MakeRect(canvas->transform(), "Corner", {-10, -10}, {100, 100});
  // Moving the anchors and the pivot leaves the anchored position's numbers alone, so (-10, -10)
  // is now measured from the screen's top-right corner: 1920 - 10 = 1910 and 1080 - 10 = 1070.
  corner->SetAnchors({1, 1}, {1, 1});
  corner->SetPivot({1, 1});
  EXPECT_THAT(XY(corner->worldCorners()[2]), Near2((Vector2{1910, 1070}), 1e-3f));

  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->SetMatchWidthOrHeight(1);  // the height stays 1080 canvas units
  Screen::SetResolution(2400, 1080);
  Frames();
  EXPECT_EQ(canvas->rectTransform().size(), (Vector2{2400, 1080}));
  // The canvas's own position is the middle of the screen, 2400 / 2 and 1080 / 2, while the
  // corner's position is its top-right pivot, 10 pixels in from both edges.
  EXPECT_THAT(canvas->transform().position(), Near3((Vector3{1200, 540, 0}), 1e-3f));
  EXPECT_THAT(corner->transform().position(), Near3((Vector3{2390, 1070, 0}), 1e-3f));

  Screen::SetResolution(960, 540);  // half the reference: everything at half size
  Frames();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  // At scale 0.5 the margin of 10 becomes 5 pixels and the size of 100 becomes 50, so the
  // lower-left corner is at 960 - 5 - 50 = 905 and 540 - 5 - 50 = 485.
  EXPECT_THAT(XY(corner->worldCorners()[0]), Near2((Vector2{905, 485}), 1e-3f));
}

// The local position can be written past the RectTransform. The anchored position has to take that
// movement over, or the next layout would put the rectangle back at (10, 0).
TEST_F(RectLayoutTest, MovingTheTransformMovesTheAnchoredPositionAndLayoutKeepsIt) {
  RectTransform* rt = Child("Sliding");
  rt->SetAnchoredPosition({10, 0});
  Transform& t = rt->transform();
  t.SetLocalPosition(t.localPosition() + Vector3{30, -5, 0});  // what a tween does
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{40, -5}));
  Frames();
  // Forces a new layout. The panel grows around its centre pivot, so its middle stays at (960,
  // 540) and the child must still be at (960 + 40, 540 - 5).
  panel->SetSizeDelta({900, 700});
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{40, -5}));
  EXPECT_THAT(t.position(), Near3((Vector3{1000, 535, 0}), 1e-3f));
}

// With stretched anchors, offsetMin is the lower-left corner measured from the parent's lower
// left, and offsetMax the upper-right corner measured from the parent's upper right. The size is
// therefore 800 - 20 - 30 = 750 by 600 - 10 - 40 = 550.
TEST_F(RectLayoutTest, SizeAndOffsetsSetTheEdgesTheySay) {
  RectTransform* rt = Child("Box");
  rt->Stretch();
  rt->SetOffsetMin({20, 10});
  rt->SetOffsetMax({-30, -40});
  EXPECT_EQ(rt->size(), (Vector2{750, 550}));
  EXPECT_THAT(XY(rt->worldCorners()[0]), Near2((Vector2{580, 250}), 1e-3f));
  EXPECT_THAT(XY(rt->worldCorners()[2]), Near2((Vector2{1330, 800}), 1e-3f));
  EXPECT_EQ(rt->offsetMin(), (Vector2{20, 10}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-30, -40}));
  // SetSize reaches the size without giving up the stretch: the anchors stay, so the size delta
  // has to make up the difference, here 100 - 800 = -700 across.
  rt->SetSize({100, 100});
  EXPECT_EQ(rt->size(), (Vector2{100, 100}));
  EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
}

// One component that is not finite refuses the whole vector: the valid 5 is not taken over either,
// and both properties keep the defaults they had.
TEST_F(RectLayoutTest, ValuesThatAreNotFiniteAreRefused) {
  LogCapture log;
  RectTransform* rt = Child("Box");
  rt->SetSizeDelta({NAN, 5});
  rt->SetAnchoredPosition({INFINITY, 0});
  EXPECT_EQ(rt->sizeDelta(), (Vector2{100, 100}));
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0}));
  EXPECT_THAT(log.ProblemText(),
              HasSubstr("RectTransform on \"Box\": sizeDelta (nan, 5) is not a finite point"));
}

// The edge operations, for a 300x120 rectangle that starts off-centre with an odd pivot.
TEST_F(RectLayoutTest, StretchAnchorOperationsGiveTheTablesValues) {
  // FarSide spans from the point s of the parent to its upper-right corner, Side from the
  // lower-left corner to s.
  enum Op { FarSide, Side };
  struct Row {
    const char* what;
    Op op;
    Vector2 s;
    Vector2 pivot, anchorMin, anchorMax, sizeDelta;
    Vector2 bottomLeft, topRight;  // where the rectangle ends up on the screen
  };
  // w = 300, h = 120. Far side: pivot ((sx+1)/2, (sy+1)/2), anchors (sx, sy)..(1, 1), size
  // offset (sx*w, sy*h). Side: pivot (sx/2, sy/2), anchors (0, 0)..(sx, sy), size offset
  // ((1-sx)*w, (1-sy)*h). The anchored position is 0 in every row.
  const Row rows[] = {
      {"top: far side (0, 1)",
       FarSide,
       {0, 1},
       {.5f, 1},
       {0, 1},
       {1, 1},
       {0, 120},
       {560, 720},
       {1360, 840}},
      {"bottom: side (1, 0)",
       Side,
       {1, 0},
       {.5f, 0},
       {0, 0},
       {1, 0},
       {0, 120},
       {560, 240},
       {1360, 360}},
      {"far side (1, 1): top-right corner",
       FarSide,
       {1, 1},
       {1, 1},
       {1, 1},
       {1, 1},
       {300, 120},
       {1060, 720},
       {1360, 840}},
      {"far side (1, 0): right edge",
       FarSide,
       {1, 0},
       {1, .5f},
       {1, 0},
       {1, 1},
       {300, 0},
       {1060, 240},
       {1360, 840}},
      {"side (0, 1): left edge",
       Side,
       {0, 1},
       {0, .5f},
       {0, 0},
       {0, 1},
       {300, 0},
       {560, 240},
       {860, 840}},
      {"side (1, 1): the whole parent",
       Side,
       {1, 1},
       {.5f, .5f},
       {0, 0},
       {1, 1},
       {0, 0},
       {560, 240},
       {1360, 840}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    RectTransform* rt = Child(r.what);
    // The odd pivot and the offset position set here must leave no trace, since the operation is
    // expected to overwrite both.
    rt->SetPivot({0.3f, 0.7f});
    // With the default anchors, which meet in one point, the size delta is the size itself. This
    // is the 300x120 the operations start from.
    rt->SetSizeDelta({300, 120});
    rt->SetAnchoredPosition({40, -30});
    // FarSide with s = (1, 0) traced: the anchors become (1, 0)..(1, 1) and the size delta (1 *
    // 300, 0 * 120) = (300, 0). The height is then the panel's 600, and the rectangle covers x
    // 1360 - 300 = 1060 to 1360.
    if (r.op == FarSide)
      SetStretchAnchorToFarSide(*rt, r.s);
    else
      SetStretchAnchorToSide(*rt, r.s);
    EXPECT_EQ(rt->pivot(), r.pivot);
    EXPECT_EQ(rt->anchorMin(), r.anchorMin);
    EXPECT_EQ(rt->anchorMax(), r.anchorMax);
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0}));
    EXPECT_EQ(rt->sizeDelta(), r.sizeDelta);
    auto corners = rt->worldCorners();
    EXPECT_THAT(XY(corners[0]), Near2(r.bottomLeft, 1e-3f));
    EXPECT_THAT(XY(corners[2]), Near2(r.topRight, 1e-3f));
  }
}

// The top strip ends with size delta (0 * 300, 1 * 120) = (0, 120) and the bottom one with ((1 -
// 1) * 300, (1 - 0) * 90) = (0, 90). The width comes wholly from the anchors and the height wholly
// from the delta, so resizing the panel changes only the width.
TEST_F(RectLayoutTest, TopAndBottomKeepTheHeightWhenTheParentIsResized) {
  RectTransform* top = Child("Top");
  top->SetSizeDelta({300, 120});
  SetStretchAnchorToFarSide(*top, {0, 1});
  RectTransform* bottom = Child("Bottom");
  bottom->SetSizeDelta({300, 90});
  SetStretchAnchorToSide(*bottom, {1, 0});
  panel->SetSizeDelta({1200, 1000});  // x 360..1560, y 40..1040
  EXPECT_EQ(top->size(), (Vector2{1200, 120}));
  EXPECT_THAT(XY(top->worldCorners()[2]), Near2((Vector2{1560, 1040}), 1e-3f));
  EXPECT_EQ(bottom->size(), (Vector2{1200, 90}));
  EXPECT_THAT(XY(bottom->worldCorners()[0]), Near2((Vector2{360, 40}), 1e-3f));
}

// Reference 1920x1080. Width ratio and height ratio, blended in log space by the match:
// 2400x1080: 2400/1920 = 1.25 and 1080/1080 = 1; halfway sqrt(1.25 * 1) = 1.1180340.
// 2048x1536: 2048/1920 = 1.0666667 and 1536/1080 = 1.4222222; halfway sqrt(1.0666667 * 1.4222222)
// = sqrt(1.5170370) = 1.2316806.
TEST_F(RectLayoutTest, TheScalerBlendsWidthAndHeightRatiosInLogSpace) {
  struct Row {
    int width, height;
    float match;
    float scale;
    Vector2 canvasSize;  // the screen over the scale
  };
  const Row rows[] = {
      {2400, 1080, 0, 1.25f, {1920, 864}},
      {2400, 1080, 0.5f, 1.1180340f, {2146.6253f, 965.98137f}},
      {2400, 1080, 1, 1, {2400, 1080}},
      {2048, 1536, 0, 1.0666667f, {1920, 1440}},
      {2048, 1536, 0.5f, 1.2316806f, {1662.7688f, 1247.0766f}},
      {2048, 1536, 1, 1.4222222f, {1440, 1080}},
  };
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  // Every scale in the table is worked out for this reference, so the test stops here if the
  // default is a different one.
  ASSERT_EQ(scaler->referenceResolution(), (Vector2{1920, 1080}));
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.width << "x" << r.height << " match " << r.match);
    Screen::SetResolution(r.width, r.height);
    scaler->SetMatchWidthOrHeight(r.match);
    // ScaleFor works from the size it is given, so the formula is checked before any frame runs;
    // the checks after Frames() then show that the canvas really applies it.
    EXPECT_NEAR(scaler->ScaleFor({static_cast<float>(r.width), static_cast<float>(r.height)}),
                r.scale, 1e-5f);
    Frames();
    EXPECT_NEAR(canvas->scaleFactor(), r.scale, 1e-5f);
    // The tolerance is wider here because dividing by a rounded scale enlarges its error: 2400 /
    // 1.1180340 is about 2146.6, far larger than the scale itself.
    EXPECT_THAT(canvas->rectTransform().size(), Near2(r.canvasSize, 1e-2f));
    EXPECT_THAT(canvas->transform().localScale(),
                Near3((Vector3{r.scale, r.scale, r.scale}), 1e-5f));
  }
}

// A number outside the range is moved to the nearest end, while a value that cannot be used at all
// leaves the old one in place. Each case also leaves a message in the log.
TEST_F(RectLayoutTest, ScalerSettingsOutsideTheirRangeAreClampedOrRefused) {
  LogCapture log;
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  scaler->SetMatchWidthOrHeight(1.5f);
  EXPECT_EQ(scaler->matchWidthOrHeight(), 1);
  // The setting stays at 1, the value the clamping above produced, which shows that NaN keeps the
  // current value.
  scaler->SetMatchWidthOrHeight(NAN);
  EXPECT_EQ(scaler->matchWidthOrHeight(), 1);
  // A reference side of 0 would be a divisor in the width ratio, so the pair is refused as a
  // whole.
  scaler->SetReferenceResolution({0, 1080});
  EXPECT_EQ(scaler->referenceResolution(), (Vector2{1920, 1080}));
  const std::string problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("matchWidthOrHeight 1.5 is outside 0..1; clamped"));
  EXPECT_THAT(problems, HasSubstr("matchWidthOrHeight is not a number"));
  EXPECT_THAT(problems, HasSubstr("reference resolution 0x1080 needs both sides above 0"));

  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetScaleFactor(2);
  Screen::SetResolution(2048, 1536);
  // In this mode the scale is the number that was set and the resolution plays no part. No frame
  // is stepped in between, so the getter must already answer with the new setting.
  EXPECT_EQ(canvas->scaleFactor(), 2);
  // Without an enabled scaler the canvas falls back to scale 1, not to the last factor of 2.
  scaler->SetEnabled(false);
  EXPECT_EQ(canvas->scaleFactor(), 1);
}

// Through a scaled canvas, a rotated and unevenly scaled panel and a child with an odd pivot.
TEST_F(RectLayoutTest, ScreenWorldAndLocalConversionsRoundTrip) {
  Screen::SetResolution(2048, 1536);
  canvas->GetComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
  panel->SetPivot({0.2f, 0.9f});
  panel->SetAnchoredPosition({-120, 75});
  panel->transform().SetLocalEulerAngles({0, 0, 30});
  panel->transform().SetLocalScale({1.5f, 0.5f, 1});
  RectTransform* child = Child("Child");
  child->SetPivot({1, 0});
  // The anchors span half of the panel's width and a fifth of its height. With the default size
  // delta the child is 0.5 * 800 + 100 = 500 by about 0.2 * 600 + 100 = 220, and its pivot at the
  // lower right makes local x run from -500 to 0.
  child->SetAnchors({0.25f, 0.1f}, {0.75f, 0.3f});
  child->SetAnchoredPosition({17, -9});

  // The last point lies outside the child's rectangle. The conversion must still succeed, as it
  // answers for the whole plane and not only for the inside.
  for (Vector2 local : {Vector2{0, 0}, Vector2{-37.5f, 12}, Vector2{120, -80}}) {
    SCOPED_TRACE(::testing::Message() << "local " << local.x << ", " << local.y);
    Vector3 world = child->TransformPoint({local.x, local.y, 0});
    EXPECT_THAT(child->InverseTransformPoint(world), Near3((Vector3{local.x, local.y, 0}), 1e-3f));
    Vector2 back;
    // The world point's x and y serve directly as a screen point, because one world unit on this
    // canvas is one pixel.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*child, XY(world), &back));
    EXPECT_THAT(back, Near2(local, 1e-3f));
  }
  // The same trip the other way round, starting from the middle of the screen and from a point
  // close to its left edge.
  for (Vector2 screen : {Vector2{1024, 768}, Vector2{3, 1500}}) {
    SCOPED_TRACE(::testing::Message() << "screen " << screen.x << ", " << screen.y);
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*child, screen, &local));
    EXPECT_THAT(XY(child->TransformPoint({local.x, local.y, 0})), Near2(screen, 1e-2f));
  }
  // The child's corners land where its rectangle says.
  const Rect r = child->rect();
  auto corners = child->worldCorners();
  Vector2 local;
  ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*child, XY(corners[2]), &local));
  EXPECT_THAT(local, Near2(r.max(), 1e-3f));
}

// What a level list does to jump to a level: both positions into the list window's space, then the
// content moved by the difference, so that the target sits at the window's origin.
TEST_F(RectLayoutTest, WorldPositionsConvertedIntoAParentsSpacePlaceContentExactly) {
  Screen::SetResolution(2400, 1080);  // scale 1.25: world pixels and canvas units differ
  RectTransform* view = MakeRect(canvas->transform(), "Levels", {0, 0}, {600, 200});
  RectTransform* content = MakeRect(view->transform(), "Content", {-300, 0}, {2000, 200});
  // The pivot moves to the left edge while the anchored position stays -300, so the content starts
  // at the left edge of the 600 wide window.
  content->SetPivot({0, 0.5f});
  std::vector<RectTransform*> levels;
  for (int i = 0; i < 10; ++i) {
    RectTransform* level = MakeRect(content->transform(), "Level", {0, 0}, {180, 180});
    level->SetAnchors({0, 0.5f}, {0, 0.5f});
    level->SetAnchoredPosition({100.0f + 200.0f * static_cast<float>(i), 0});
    levels.push_back(level);
  }
  Frames();
  const Transform& window = view->transform();
  // Each target starts from where the previous one left the content. The order does not matter,
  // because both positions are read afresh in every pass.
  for (int target : {5, 0, 9}) {
    SCOPED_TRACE(::testing::Message() << "level " << target);
    Vector3 c = window.InverseTransformPoint(content->transform().position());
    Vector3 t =
        window.InverseTransformPoint(levels[static_cast<size_t>(target)]->transform().position());
    // For level 5, c.x = -300 and t.x = -300 + 1100 = 800, so the content goes to -1100 and the
    // level to -1100 + 1100 = 0. This works because the content is anchored at the window's
    // origin, which makes window coordinates and anchored positions the same. A difference in
    // world pixels would be 1100 * 1.25 = 1375, too far.
    content->SetAnchoredPosition({c.x - t.x, c.y});
    EXPECT_NEAR(levels[static_cast<size_t>(target)]->transform().position().x, window.position().x,
                1e-3f);
    // Only the content may move; the window stays at the middle of the 2400 pixel wide screen.
    EXPECT_NEAR(window.position().x, 1200, 1e-3f);
  }
}

TEST_F(RectLayoutTest, ScreenPointsMapToKnownLocalPointsAndEdgeOnPlanesMapNowhere) {
  RectTransform* button = Child("Button");
  button->SetSizeDelta({100, 50});  // covers x 910..1010, y 515..565 on the screen
  Vector2 local;
  ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(*button, {910, 515}, &local));
  // The local point is measured from the centre pivot, so the lower-left corner is minus half of
  // the size.
  EXPECT_THAT(local, Near2((Vector2{-50, -25}), 1e-4f));
  EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(*button, {1000, 560}));
  EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(*button, {1011, 560}));

  // Turned by 90 degrees about y, the rectangle is seen edge-on. The line through the screen point
  // runs parallel to its plane, so there is no point to return and the call reports false.
  button->transform().SetLocalEulerAngles({0, 90, 0});
  EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(*button, {960, 540}, &local));
}

}  // namespace
}  // namespace engine::testing
