// What fingers do to buttons, panels, scroll views and sliders, and what buttons do when clicked.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/ui/RectMask.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UISystem.h"
#include "tests/ui/UiFixture.h"

namespace engine::testing {

// A target for click bindings, registered like any game component.
class ClickTarget : public Behaviour {
  KC_TYPE(ClickTarget)
  static void Describe(TypeBuilder<ClickTarget>& t) {
    // These strings are the names that bindings and Registry::Invoke look up; an operation that is
    // not listed, such as Multiply, is refused. The parameter types of the methods decide how many
    // text arguments are needed and how they are converted.
    t.Op("Add", &ClickTarget::Add)
        .Op("Rename", &ClickTarget::Rename)
        .Op("Fail", &ClickTarget::Fail);
  }
  void Add(int n) { total += n; }
  // Takes two parameters of different types, so a binding has to convert both a string and a bool
  // in the right order: "Level 1" and "true" give "Level 1!".
  void Rename(std::string n, bool loud) { name = loud ? n + "!" : n; }
  // Throws so that a test can check that one failing binding is logged with this text and the
  // following ones still run.
  void Fail() { throw std::runtime_error("out of coins"); }
  int total = 0;
  std::string name;
};

namespace {

using ::testing::HasSubstr;

// Gives the tests one canvas with sort order 0. Dialogs and other layers are put above it by
// creating further canvases with a higher order.
class UiInteractionTest : public UiTest {
 protected:
  UiInteractionTest() { canvas = MakeCanvas("Canvas"); }
  // A panel over the whole canvas that touches cannot pass.
  Image* MakeBackdrop(Transform& parent, const char* name) {
    RectTransform* rt = MakeRect(parent, name, {}, {});
    // The rectangle is made with size zero; stretching the anchors over the parent is what makes
    // it cover the canvas.
    rt->Stretch();
    // Being half transparent does not matter for touches: whether the image stops them depends on
    // its raycast target setting.
    return rt->gameObject().AddComponent<Image>(Color{0, 0, 0, 0.5f});
  }
  Canvas* canvas;
};

// The first button covers x 860..1060 and the second x 910..1110. A tap at 1000 hits both and one
// at 870 only the first, which shows that the button that lost the overlap still works elsewhere.
TEST_F(UiInteractionTest, TheTopmostButtonUnderTheFingerWins) {
  struct Row {
    const char* what;
    int firstOrder, secondOrder;  // sort orders of the two canvases, created first and second
    bool sameCanvas;
    int firstClicks, secondClicks;
  };
  const Row rows[] = {
      {"later sibling is drawn on top", 0, 0, true, 0, 1},
      {"higher sort order wins though created first", 5, 1, false, 1, 0},
      {"higher sort order wins when created second", 1, 5, false, 0, 1},
      {"equal sort order: the later canvas", 3, 3, false, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Canvas* a = MakeCanvas("A", r.firstOrder);
    // With sameCanvas both names stand for one canvas, and secondOrder is not used.
    Canvas* b = r.sameCanvas ? a : MakeCanvas("B", r.secondOrder);
    int first = 0, second = 0;
    MakeButton(a->transform(), "First", {0, 0}, {200, 100}, &first);
    MakeButton(b->transform(), "Second", {50, 0}, {200, 100}, &second);
    Tap({1000, 540});  // where the two overlap
    EXPECT_EQ(first, r.firstClicks);
    EXPECT_EQ(second, r.secondClicks);
    Tap({870, 540});  // only the first is there
    // The counts run on from the first tap, so the second tap must add exactly one to the first
    // button and nothing to the second.
    EXPECT_EQ(first, r.firstClicks + 1);
    // The click listeners write to first and second, which end with this pass, and the old buttons
    // would also lie under the next row's taps. The canvases are therefore destroyed, and a frame
    // run, before the next row; the check below keeps a shared canvas from being destroyed twice.
    Destroy(&a->gameObject());
    if (b != a) Destroy(&b->gameObject());
    Frames();
  }
}

// The backdrop sits on a canvas with order 10, above the button with order 0. It is then switched
// off as a raycast target and later as an object, and either one alone must open the way to the
// button.
TEST_F(UiInteractionTest, AnOpenPanelBlocksWhatLiesBehindIt) {
  int clicks = 0;
  MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  Canvas* dialogs = MakeCanvas("Dialogs", 10);
  Image* backdrop = MakeBackdrop(dialogs->transform(), "Backdrop");
  int ok = 0;
  MakeButton(backdrop->transform(), "Ok", {0, -300}, {200, 80}, &ok);

  Tap({960, 540});
  EXPECT_EQ(clicks, 0) << "the backdrop swallows the tap";
  // The Ok button is 300 units below the middle, at y 540 - 300 = 240. It is a child of the
  // backdrop and so lies in front of it.
  Tap({960, 240});
  EXPECT_EQ(ok, 1) << "the dialog's own button still works";

  backdrop->SetRaycastTarget(false);
  Tap({960, 540});
  EXPECT_EQ(clicks, 1) << "a backdrop that is no raycast target lets taps through";

  // Switched back on, so that the next tap gets through only because the object is inactive.
  backdrop->SetRaycastTarget(true);
  backdrop->gameObject().SetActive(false);
  Tap({960, 540});
  EXPECT_EQ(clicks, 2) << "a closed panel blocks nothing";
  // The play button does not reach this corner, but the backdrop would cover it if it still
  // counted.
  EXPECT_EQ(engine.System<UISystem>().Raycast({5, 5}), nullptr);
}

TEST_F(UiInteractionTest, ALabelOnAButtonPassesItsTouchToTheButton) {
  int clicks = 0;
  Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  RectTransform* label = MakeRect(button->transform(), "Label", {0, 0}, {280, 100});
  auto* text = label->gameObject().AddComponent<Text>("Play");
  // Set explicitly, so that the label is certain to lie in the finger's way whatever its default
  // is.
  text->SetRaycastTarget(true);
  Tap({960, 540});
  EXPECT_EQ(clicks, 1);
  // The topmost hit is the text and not the button, so the click has to find its way from the
  // label up to the button it belongs to.
  EXPECT_EQ(engine.System<UISystem>().Raycast({960, 540}), text);
}

// A locked button still takes the touch: the larger button behind it gets no click. Press() obeys
// the same conditions as a finger and returns whether the click took place.
TEST_F(UiInteractionTest, ANonInteractableButtonDoesNothingAndHidesWhatIsBehindIt) {
  int behind = 0, clicks = 0;
  MakeButton(canvas->transform(), "Behind", {0, 0}, {400, 200}, &behind);
  Button* locked = MakeButton(canvas->transform(), "Locked", {0, 0}, {300, 120}, &clicks);
  locked->SetInteractable(false);
  // The tint changes as soon as the setting does, without a frame in between.
  EXPECT_EQ(locked->targetGraphic()->tint(), locked->disabledColor());

  Tap({960, 540});
  EXPECT_FALSE(locked->Press());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(behind, 0);

  locked->SetInteractable(true);
  EXPECT_TRUE(locked->Press());
  EXPECT_EQ(clicks, 1);
  locked->SetEnabled(false);
  EXPECT_FALSE(locked->Press());
  // Enabled again first, so that the refusal below can only come from the inactive object.
  locked->SetEnabled(true);
  locked->gameObject().SetActive(false);
  EXPECT_FALSE(locked->Press());
  EXPECT_EQ(clicks, 1);
}

// The button covers x 810..1110 and y 480..600. The count is carried through the whole test, so
// each step shows whether it added a click.
TEST_F(UiInteractionTest, AClickNeedsThePressAndTheReleaseOnTheButton) {
  int clicks = 0;
  Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  Graphic* look = button->targetGraphic();

  Down({960, 540});
  Frames();
  EXPECT_TRUE(button->isPressed());
  EXPECT_EQ(look->tint(), button->pressedColor());
  // The finger stays down but is now outside the button. Only the look changes here; the missing
  // click is checked after the finger lifts.
  Move({1500, 540});
  Frames();
  EXPECT_FALSE(button->isPressed()) << "the pressed look goes while the finger is off it";
  EXPECT_EQ(look->tint(), button->normalColor());
  Up({1500, 540});
  Frames();
  EXPECT_EQ(clicks, 0) << "released elsewhere";

  Drag({200, 200}, {960, 540}, 3);
  EXPECT_EQ(clicks, 0) << "pressed elsewhere";

  Drag({900, 540}, {1000, 560}, 4);
  EXPECT_EQ(clicks, 1) << "moving on the button without a scroll view still clicks";

  Down({960, 540});
  Frames();
  // Ends the press without an Up, so the button has to drop its pressed state although no release
  // ever arrives on it.
  Input::ReleaseAll();
  Frames();
  EXPECT_EQ(clicks, 1) << "a canceled finger clicks nothing";
  EXPECT_FALSE(button->isPressed());
}

// Where a finger went down decides whom it belongs to, and later moves do not change that. A 3D
// view can thus ignore a finger that began on a button, and keep one that only slides across it.
TEST_F(UiInteractionTest, FingersThatWentDownOnTheUiAreKnownUntilTheyLift) {
  int clicks = 0;
  MakeButton(canvas->transform(), "Pause", {0, 0}, {300, 120}, &clicks);
  UISystem& ui = engine.System<UISystem>();
  Down({960, 540}, 1);  // on the button
  Down({100, 100}, 2);  // on the 3D view
  Frames();
  EXPECT_TRUE(ui.IsFingerOverUI(1));
  EXPECT_FALSE(ui.IsFingerOverUI(2));
  Move({100, 100}, 1);  // slides off the button: still the UI's finger
  Move({960, 540}, 2);  // slides onto it: still the view's
  Frames();
  EXPECT_TRUE(ui.IsFingerOverUI(1));
  EXPECT_FALSE(ui.IsFingerOverUI(2));
  Up({100, 100}, 1);
  Up({960, 540}, 2);
  Frames();
  // A lifted finger is still known during the frame that reports its end, so code that handles the
  // release can ask about it; one frame later the entry is gone.
  EXPECT_TRUE(ui.IsFingerOverUI(1)) << "in its Ended frame";
  // Neither finger clicks: the first was released off the button, and the second went down off it.
  EXPECT_EQ(clicks, 0);
  Frames();
  EXPECT_FALSE(ui.IsFingerOverUI(1));
}

// Each finger keeps its own press. Lifting the first must click only the left button and leave the
// right one waiting for the second finger.
TEST_F(UiInteractionTest, TwoFingersOnTwoButtonsClickBoth) {
  int left = 0, right = 0;
  MakeButton(canvas->transform(), "Left", {-400, 0}, {200, 100}, &left);
  MakeButton(canvas->transform(), "Right", {400, 0}, {200, 100}, &right);
  Down({560, 540}, 1);
  Down({1360, 540}, 2);
  Frames();
  Up({560, 540}, 1);
  Frames();
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 0);
  Up({1360, 540}, 2);
  Frames();
  EXPECT_EQ(right, 1);
}

TEST_F(UiInteractionTest, BindingsRunRegisteredOperationsInOrderThenListeners) {
  auto* target = engine.CreateGameObject("GameManager")->AddComponent<ClickTarget>();
  int clicks = 0;
  Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  std::vector<std::string> order;
  // Added before the bindings, yet it has to see the total they leave behind: 5 - 2 = 3. This
  // proves that bindings run ahead of listeners, whatever the order of adding.
  button->onClick.Add(&order, "log",
                      [&] { order.push_back("listener " + std::to_string(target->total)); });
  ASSERT_TRUE(button->onClick.AddBinding(target, "Add", {"5"}));
  ASSERT_TRUE(button->onClick.AddBinding(target, "Rename", {"Level 1", "true"}));
  ASSERT_TRUE(button->onClick.AddBinding(target, "Add", {"-2"}));

  Tap({960, 540});
  EXPECT_EQ(target->total, 3);
  EXPECT_EQ(target->name, "Level 1!");
  EXPECT_EQ(clicks, 1);
  EXPECT_THAT(order, ::testing::ElementsAre("listener 3"));

  // What the scripted driver's tap does.
  ASSERT_EQ(Registry::Invoke(*button, "Press", {}), "");
  EXPECT_EQ(target->total, 6);
}

// Mistakes that can be seen when a binding is made are refused there: unknown operation, wrong
// number of arguments, text that does not convert, no target. Those that arise later are logged at
// the click, and the remaining bindings still run.
TEST_F(UiInteractionTest, BadBindingsAreRefusedWhenMadeAndFailuresDoNotStopTheRest) {
  LogCapture log;
  auto* target = engine.CreateGameObject("GameManager")->AddComponent<ClickTarget>();
  int clicks = 0;
  Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  EXPECT_FALSE(button->onClick.AddBinding(target, "Multiply", {"2"}));
  EXPECT_FALSE(button->onClick.AddBinding(target, "Add", {}));
  EXPECT_FALSE(button->onClick.AddBinding(target, "Add", {"five"}));
  EXPECT_FALSE(button->onClick.AddBinding(nullptr, "Add", {"1"}));
  EXPECT_TRUE(button->onClick.bindings().empty());
  std::string problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("ClickTarget has no operation Multiply"));
  EXPECT_THAT(problems, HasSubstr("ClickTarget.Add: takes 1 argument(s), got 0"));
  EXPECT_THAT(problems, HasSubstr("ClickTarget.Add argument 1: \"five\" is not a 32-bit integer"));
  EXPECT_THAT(problems, HasSubstr("the target component is missing"));

  // The click meets a destroyed target first, then an operation that throws, and only then the
  // good one. A total of 4 and one counted click show that neither stopped the rest.
  auto* doomed = engine.CreateGameObject("Shop")->AddComponent<ClickTarget>();
  ASSERT_TRUE(button->onClick.AddBinding(doomed, "Add", {"1"}));
  ASSERT_TRUE(button->onClick.AddBinding(target, "Fail", {}));
  ASSERT_TRUE(button->onClick.AddBinding(target, "Add", {"4"}));
  Destroy(&doomed->gameObject());
  Frames();
  Tap({960, 540});
  EXPECT_EQ(target->total, 4);
  EXPECT_EQ(clicks, 1);
  // The log is read again, because the text fetched above was taken before the click.
  problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("button \"Play\": the target of Add is gone"));
  EXPECT_THAT(problems, HasSubstr("ClickTarget.Fail failed: out of coins"));
}

TEST_F(UiInteractionTest, TextAndFieldsReadThroughTheRegistry) {
  RectTransform* rt = MakeRect(canvas->transform(), "Title", {0, 0}, {600, 100});
  auto* text = rt->gameObject().AddComponent<Text>("Level Objective");
  const TypeInfo* type = Registry::Find("Text");
  ASSERT_NE(type, nullptr);
  // std::get throws if the value holds another type, so this also checks that the field is
  // delivered as a string.
  EXPECT_EQ(std::get<std::string>(type->FindField("text")->read(*text)), "Level Objective");
  ASSERT_EQ(Registry::Invoke(*text, "SetText", {"Level 2"}), "");
  EXPECT_EQ(text->text(), "Level 2");

  int clicks = 0;
  Button* button = MakeButton(canvas->transform(), "Play", {0, 0}, {300, 120}, &clicks);
  button->SetInteractable(false);
  EXPECT_EQ(std::get<bool>(Registry::Find("Button")->FindField("interactable")->read(*button)),
            false);
}

// A horizontal list of ten 180-wide buttons, 200 apart, in a 600x200 window at the screen's
// middle: the window covers x 660..1260, the content starts at its left edge and is 2000 wide.
class ScrollTest : public UiInteractionTest {
 protected:
  // The content is 2000 wide in a 600 wide window, so its offset can go from 0 to 600 - 2000 =
  // -1400. Anchor and pivot are both at the left middle, which makes the anchored x the distance
  // between the two left edges.
  ScrollTest() {
    view = MakeRect(canvas->transform(), "Levels", {0, 0}, {600, 200});
    // Gives touches something to land on in the 20 wide gaps between the buttons as well.
    view->gameObject().AddComponent<Image>();
    view->gameObject().AddComponent<RectMask>();
    scroll = view->gameObject().AddComponent<ScrollRect>();
    content = MakeRect(view->transform(), "Content", {0, 0}, {2000, 200});
    content->SetAnchors({0, 0.5f}, {0, 0.5f});
    content->SetPivot({0, 0.5f});
    scroll->SetContent(content);
    scroll->SetVertical(false);
    for (int i = 0; i < 10; ++i) {
      Button* b = MakeButton(content->transform(), "Level " + std::to_string(i), {0, 0}, {180, 180},
                             &clicks[i]);
      auto* rt = b->GetComponent<RectTransform>();
      rt->SetAnchors({0, 0.5f}, {0, 0.5f});
      // Set after the anchors, so the numbers count from the content's left edge. Button i is
      // centred at 100 + 200 * i: button 0 covers x 670..850 on the screen and button 1 x
      // 870..1050.
      rt->SetAnchoredPosition({100.0f + 200.0f * static_cast<float>(i), 0});
    }
  }
  // The scroll offset: 0 at the start, and negative once the list has moved left towards the later
  // buttons.
  float X() const { return content->anchoredPosition().x; }
  RectTransform* view;
  RectTransform* content;
  ScrollRect* scroll;
  int clicks[10] = {};
};

TEST_F(ScrollTest, ADragThatStartsOnAButtonScrollsAndDoesNotClick) {
  // Without this the content would glide on after the release, and the exact offsets below would
  // not hold.
  scroll->SetInertia(false);
  scroll->SetMovementType(ScrollRect::MovementType::Clamped);
  Drag({760, 540}, {460, 560}, 3);  // starts on button 0, ends outside the window
  // The whole 760 - 460 = 300 is expected, so the distance needed to recognise the drag is not
  // lost from the content's movement.
  EXPECT_FLOAT_EQ(X(), -300) << "the content follows the finger; vertical moves are ignored";
  EXPECT_EQ(content->anchoredPosition().y, 0);
  EXPECT_EQ(clicks[0], 0);
  EXPECT_FALSE(scroll->isDragging());

  // The content's left edge is now at 660 - 300 = 360: button 1 covers x 570..750.
  Tap({660, 540});
  EXPECT_EQ(clicks[1], 1) << "a tap without a drag clicks";

  // A short drag on button 2 (x 770..950): it rides along under the finger, yet does not click.
  Drag({860, 540}, {820, 540}, 2);
  EXPECT_FLOAT_EQ(X(), -340);
  EXPECT_EQ(clicks[2], 0);

  // From -340 the finger's 1000 to the right would lead to 660; the clamped type stops at 0. The
  // next drag would go 3200 to the left and stops at -1400.
  Drag({700, 540}, {1700, 540}, 4);
  EXPECT_FLOAT_EQ(X(), 0) << "clamped at the first button";
  Drag({1200, 540}, {-2000, 540}, 8);
  EXPECT_FLOAT_EQ(X(), -1400) << "clamped at the last button";
  // The one tap is the only click allowed in the whole test, so none of the drags may have added
  // another.
  for (int c : clicks) EXPECT_LE(c, 1);
}

// Button 3 covers x 1270..1450 and the window ends at 1260. The mask therefore has to limit
// touches too, and with nothing else at that point the raycast finds nothing.
TEST_F(ScrollTest, ButtonsScrolledOutOfTheWindowCannotBeTapped) {
  Tap({1400, 540});  // button 3 lies there, outside the window
  EXPECT_EQ(clicks[3], 0);
  EXPECT_EQ(engine.System<UISystem>().Raycast({1400, 540}), nullptr);
}

TEST_F(ScrollTest, ReleasedContentGlidesOnAndSlowsDown) {
  // The glide covers more than the length of the list, so an edge must not stop it or pull it back
  // while its speed is measured.
  scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
  Down({1200, 540});
  Frames();
  for (float x : {1100, 1000, 900}) {  // 100 px a frame at 60 frames a second
    Move({x, 540});
    Frames();
  }
  EXPECT_FLOAT_EQ(X(), -300);
  EXPECT_LT(scroll->velocity().x, -1000) << "it was moving at several thousand units a second";
  Up({900, 540});
  Frames();
  const float released = X();
  EXPECT_LT(released, -300) << "it goes on in the frame the finger lifts";

  std::vector<float> steps;
  float last = released;
  for (int i = 0; i < 10; ++i) {
    Frames();
    // Moving left lowers the offset, so the last one minus the new one is a positive distance.
    steps.push_back(last - X());
    last = X();
  }
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_GT(steps[i], 0) << "still gliding left at frame " << i;
    if (i > 0) {
      EXPECT_LT(steps[i], steps[i - 1]) << "slower each frame, at frame " << i;
    }
  }
  // Each second the speed falls to the deceleration rate's share of itself.
  const float v = scroll->velocity().x;
  Frames(60);
  // Sixty frames of 1/60 s make one second, after which the speed should be the old one times the
  // rate. The tolerance is 2 percent of the starting speed.
  EXPECT_NEAR(scroll->velocity().x, v * scroll->decelerationRate(), std::fabs(v) * 0.02f);
  Frames(600);
  // Compared exactly: the speed must end at zero and not at a small remainder that would keep the
  // content creeping. The offset is then checked over five more frames.
  EXPECT_EQ(scroll->velocity().x, 0);
  const float rest = X();
  Frames(5);
  EXPECT_EQ(X(), rest);

  scroll->SetDecelerationRate(0);
  Drag({1200, 540}, {900, 540}, 3);
  Frames();
  EXPECT_EQ(scroll->velocity().x, 0) << "a rate of 0 stops the content when the finger lifts";
}

// The movement type is left at its default, which has to be the elastic one for this test. Inertia
// is off, so only the spring moves the content after the release.
TEST_F(ScrollTest, ElasticContentStretchesPastTheEdgeAndSpringsBack) {
  scroll->SetInertia(false);
  Down({700, 540});
  Frames();
  Move({1000, 540});
  Frames();
  const float pulled = X();
  EXPECT_GT(pulled, 0) << "pulled past the first button";
  EXPECT_LT(pulled, 300) << "but less than the finger went";
  Up({1000, 540});
  Frames(60);
  // One second after the release the content has to be back within half a unit of the edge.
  EXPECT_NEAR(X(), 0, 0.5f);
}

TEST_F(ScrollTest, AFingerDownOnGlidingContentStopsIt) {
  scroll->SetMovementType(ScrollRect::MovementType::Unrestricted);
  Drag({1200, 540}, {900, 540}, 3);
  Frames(2);
  // Makes sure that the content is still gliding; otherwise the check for a stop below would prove
  // nothing.
  ASSERT_NE(scroll->velocity().x, 0);
  Down({960, 540});
  Frames();
  EXPECT_EQ(scroll->velocity().x, 0);
  const float held = X();
  Frames(3);
  EXPECT_EQ(X(), held);
}

class SliderTest : public UiInteractionTest {
 protected:
  SliderTest() {
    // 400 wide at the middle of the screen: x 760..1160.
    RectTransform* rt = MakeRect(canvas->transform(), "Volume", {0, 0}, {400, 40});
    rt->gameObject().AddComponent<Image>();
    slider = rt->gameObject().AddComponent<Slider>();
    // The size of zero is intended: the slider sizes the fill through its anchors, and the share
    // of the range shows up in anchorMax.x.
    fill = MakeRect(*&rt->transform(), "Fill", {0, 0}, {0, 0});
    slider->SetFillRect(fill);
  }
  Slider* slider;
  RectTransform* fill;
};

// All rows use the same slider, so each sets range and rounding before the value. Rounding goes to
// the nearest whole number, 2.4 to 2 and 2.6 to 3, and a range whose ends are equal is allowed and
// leaves one possible value.
TEST_F(SliderTest, ValuesAreClampedIntoTheRangeAndRoundedForWholeNumbers) {
  struct Row {
    float min, max;
    bool whole;
    float set, expected;
  };
  const Row rows[] = {
      {0, 1, false, 0.25f, 0.25f}, {0, 1, false, 1.5f, 1}, {0, 1, false, -3, 0},
      {-10, 10, false, -12, -10},  {0, 5, true, 2.4f, 2},  {0, 5, true, 2.6f, 3},
      {0, 5, true, 9, 5},          {2, 2, false, 7, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << r.min << ".." << r.max << (r.whole ? " whole" : "") << " set " << r.set);
    slider->SetRange(r.min, r.max);
    slider->SetWholeNumbers(r.whole);
    slider->SetValue(r.set);
    EXPECT_FLOAT_EQ(slider->value(), r.expected);
  }
  slider->SetRange(0, 10);
  slider->SetWholeNumbers(false);
  slider->SetValue(8);
  slider->SetMaxValue(4);
  EXPECT_EQ(slider->value(), 4) << "a narrower range pulls the value in";
  // Clamping is no error for the caller: Invoke reports success although 99 ends up as 4. The
  // field is read as a double even though the slider works with floats.
  ASSERT_EQ(Registry::Invoke(*slider, "SetValue", {"99"}), "");
  EXPECT_EQ(std::get<double>(Registry::Find("Slider")->FindField("value")->read(*slider)), 4);
}

// A reversed range is refused as a whole and not swapped, and a NaN value keeps the last good one.
// Both messages name the object and what was kept.
TEST_F(SliderTest, BadRangesAndValuesAreRefused) {
  LogCapture log;
  slider->SetValue(0.5f);
  slider->SetRange(3, 1);
  slider->SetValue(NAN);
  EXPECT_EQ(slider->minValue(), 0);
  EXPECT_EQ(slider->maxValue(), 1);
  EXPECT_EQ(slider->value(), 0.5f);
  const std::string problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("Slider on \"Volume\": range 3..1 is not a range; kept 0..1"));
  EXPECT_THAT(problems, HasSubstr("Slider on \"Volume\": value is not a number; kept 0.5"));
}

TEST_F(SliderTest, AFingerSetsTheValueWhereItIsAndListenersHearChanges) {
  slider->SetRange(0, 100);
  std::vector<float> heard;
  // Added after SetRange, so the list holds only what the finger and the later SetValue cause.
  slider->onValueChanged.Add(&heard, "log", [&](float v) { heard.push_back(v); });
  Down({860, 540});  // a quarter of the way along
  Frames();
  // The slider begins at x 760 and is 400 wide: (860 - 760) / 400 = 0.25 of the range 0..100 is
  // 25. In the same way x 1060 gives 300 / 400, or 75.
  EXPECT_FLOAT_EQ(slider->value(), 25);
  EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
  Move({1060, 545});
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 75);
  Move({2000, 545});  // past the end
  Frames();
  EXPECT_FLOAT_EQ(slider->value(), 100);
  Up({2000, 545});
  Frames();
  // Sets the value the slider already has. The list must stay at three entries, because listeners
  // are called for changes and not for every set.
  slider->SetValue(100);
  EXPECT_THAT(heard, ::testing::ElementsAre(25, 75, 100));

  slider->SetInteractable(false);
  Tap({860, 540});
  EXPECT_FLOAT_EQ(slider->value(), 100);
}

TEST_F(UiInteractionTest, ALabelIsRegularUnlessAskedAndRefusesAStyleItDoesNotHave) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* label = MakeRect(canvas->transform(), "Title", {0, 0}, {400, 100})
                    ->gameObject()
                    .AddComponent<Text>("Delivered!");
  EXPECT_EQ(label->fontStyle(), Text::FontStyle::Normal);
  // As a script or a button binding gives it: by number.
  struct Case {
    const char* arg;
    Text::FontStyle after;
    bool refused;
  };
  // The cases share one label and their order matters: a refused number must leave the style of
  // the case before it, so "2" and "-1" stay bold after "1", and "7" stays normal after "0".
  for (const Case c :
       {Case{"1", Text::FontStyle::Bold, false}, Case{"2", Text::FontStyle::Bold, true},
        Case{"-1", Text::FontStyle::Bold, true}, Case{"0", Text::FontStyle::Normal, false},
        Case{"7", Text::FontStyle::Normal, true}}) {
    SCOPED_TRACE(c.arg);
    // A fresh capture for each case, so that a message from an earlier refusal cannot count for
    // this one.
    LogCapture log;
    // The call itself succeeds even for a refused style, since the text is a valid integer; the
    // refusal shows only in the log and in the unchanged style.
    ASSERT_EQ(Registry::Invoke(*label, "SetFontStyle", {c.arg}), "");
    EXPECT_EQ(label->fontStyle(), c.after);
    EXPECT_EQ(log.Has(LogLevel::Error,
                      "font style " + std::string(c.arg) + " is neither 0 (normal) nor 1 (bold)"),
              c.refused);
    if (c.refused) {
      EXPECT_TRUE(log.Has(LogLevel::Error, "\"Title\""));
    }
  }
  const FieldInfo* field = Registry::Find("Text")->FindField("fontStyle");
  ASSERT_NE(field, nullptr);
  label->SetFontStyle(Text::FontStyle::Bold);
  // Read through the registry, the style comes back as the same number a script would pass in, not
  // as a name.
  EXPECT_EQ(ValueToString(field->read(*label)), "1");
}

}  // namespace
}  // namespace engine::testing
