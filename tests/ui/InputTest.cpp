/*
 * Checks the polled input state that game code reads against events injected between frames.
 * Injected events are queued up to a frame, and Frames() then makes them visible, so each test
 * injects first, steps, and reads afterwards. The finger tests run through tables: RunFrames plays
 * one row per frame and ExpectFrame compares the whole touch list. Key, axis and release tests
 * follow the same rhythm by hand. State carries over from one frame to the next, so the order of
 * rows and steps matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "platform/engine/input/Input.h"
#include "tests/ui/UiFixture.h"

namespace engine::testing {
namespace {

using ::testing::HasSubstr;
using Finger = Input::Finger;

struct FingerEventRow {
  int finger;
  Finger action;
  Vector2 at;
};
struct TouchRow {
  int finger;
  TouchPhase phase;
  Vector2 position;
  // Change since the position reported in the previous frame, not since the last event; zero in
  // the frame a touch begins.
  Vector2 delta;
};
struct FrameRow {
  std::vector<FingerEventRow> events;  // injected before the frame
  // In list order, since touches are compared by index. An empty list means the frame must see no
  // touch.
  std::vector<TouchRow> expected;      // what the frame sees
};

class InputTest : public UiTest {
 protected:
  void RunFrames(const std::vector<FrameRow>& frames);
};

void ExpectFrame(const FrameRow& row, size_t frame) {
  SCOPED_TRACE(::testing::Message() << "frame " << frame);
  // Stops before GetTouch is called with an index that does not exist. An ASSERT leaves only this
  // function, so RunFrames still goes on to the next row.
  ASSERT_EQ(Input::touchCount(), static_cast<int>(row.expected.size()));
  for (size_t i = 0; i < row.expected.size(); ++i) {
    const Touch t = Input::GetTouch(static_cast<int>(i));
    const TouchRow& e = row.expected[i];
    EXPECT_EQ(t.fingerId, e.finger) << "touch " << i;
    EXPECT_EQ(t.phase, e.phase) << "touch " << i;
    EXPECT_EQ(t.position, e.position) << "touch " << i;
    EXPECT_EQ(t.deltaPosition, e.delta) << "touch " << i;
  }
}

}  // namespace

void InputTest::RunFrames(const std::vector<FrameRow>& frames) {
  for (size_t f = 0; f < frames.size(); ++f) {
    // The row's events all go in before the single step, which is how a table puts several events
    // into one frame.
    for (const auto& e : frames[f].events) Input::InjectFinger(e.finger, e.action, e.at.x, e.at.y);
    Frames();
    ExpectFrame(frames[f], f);
  }
}

// A scripted drag: down, moves over several frames (two in one frame), a rest, then up.
TEST_F(InputTest, DragReportsPhasesAndPositionChangesFrameByFrame) {
  using P = TouchPhase;
  // The two moves in one frame go from 110 over 120 to 130 and are reported as one change of (20,
  // 7). Lifting at (131, 110) still reports a last change of (1, -2) with Ended, and the touch is
  // gone a frame later.
  RunFrames({
      {{{3, Finger::Down, {100, 100}}}, {{3, P::Began, {100, 100}, {0, 0}}}},
      {{{3, Finger::Move, {110, 105}}}, {{3, P::Moved, {110, 105}, {10, 5}}}},
      {{}, {{3, P::Stationary, {110, 105}, {0, 0}}}},
      {{{3, Finger::Move, {120, 105}}, {3, Finger::Move, {130, 112}}},
       {{3, P::Moved, {130, 112}, {20, 7}}}},
      // Back where it was at the end of the last frame: it did not move.
      {{{3, Finger::Move, {140, 112}}, {3, Finger::Move, {130, 112}}},
       {{3, P::Stationary, {130, 112}, {0, 0}}}},
      {{{3, Finger::Up, {131, 110}}}, {{3, P::Ended, {131, 110}, {1, -2}}}},
      {{}, {}},
  });
}

TEST_F(InputTest, EventsBetweenTwoFramesAreNotLost) {
  using P = TouchPhase;
  SCOPED_TRACE("a quick tap: down and up before one frame");
  // One frame cannot show both Began and Ended, so the lift waits for the next one. The move
  // before it is folded into the beginning: Began is at (52, 60) with no change, and Ended then
  // reports 55 - 52 = 3 and 61 - 60 = 1.
  RunFrames({
      {{{1, Finger::Down, {50, 60}}, {1, Finger::Move, {52, 60}}, {1, Finger::Up, {55, 61}}},
       {{1, P::Began, {52, 60}, {0, 0}}}},
      {{}, {{1, P::Ended, {55, 61}, {3, 1}}}},
      {{}, {}},
  });
  // The earlier trace is still in scope, so a failure from here on prints both notes; the later
  // one applies.
  SCOPED_TRACE("a double tap: up and down again before one frame");
  // The same finger id lifts and lands within one frame. The old touch ends first, at its own
  // position, and the new one begins a frame later with no change carried over from (10, 10) to
  // (30, 10).
  RunFrames({
      {{{2, Finger::Down, {10, 10}}}, {{2, P::Began, {10, 10}, {0, 0}}}},
      {{{2, Finger::Up, {10, 10}}, {2, Finger::Down, {30, 10}}}, {{2, P::Ended, {10, 10}, {0, 0}}}},
      {{}, {{2, P::Began, {30, 10}, {0, 0}}}},
  });
}

TEST_F(InputTest, FingersAreListedInTheOrderTheyWentDownAndMoveIndependently) {
  using P = TouchPhase;
  // Finger 7 comes first although its id is higher, because it went down earlier. Once it has
  // ended, finger 0 moves up to index 0, so a touch must be followed by its fingerId and not by
  // its index.
  RunFrames({
      {{{7, Finger::Down, {500, 500}}}, {{7, P::Began, {500, 500}, {0, 0}}}},
      {{{0, Finger::Down, {100, 100}}, {7, Finger::Move, {520, 500}}},
       {{7, P::Moved, {520, 500}, {20, 0}}, {0, P::Began, {100, 100}, {0, 0}}}},
      {{{7, Finger::Up, {520, 500}}, {0, Finger::Move, {100, 90}}},
       {{7, P::Ended, {520, 500}, {0, 0}}, {0, P::Moved, {100, 90}, {0, -10}}}},
      {{}, {{0, P::Stationary, {100, 90}, {0, 0}}}},
  });
}

TEST_F(InputTest, BadFingerEventsAreReportedAndChangeNothing) {
  LogCapture log;
  // Each event breaks a different rule: a move or lift without a down, a negative id, and a
  // coordinate that is not finite in x or in y.
  Input::InjectFinger(4, Finger::Move, 10, 10);
  Input::InjectFinger(5, Finger::Up, 10, 10);
  Input::InjectFinger(-1, Finger::Down, 10, 10);
  Input::InjectFinger(6, Finger::Down, NAN, 10);
  Input::InjectFinger(6, Finger::Down, 10, INFINITY);
  Frames();
  EXPECT_EQ(Input::touchCount(), 0);
  // Reading past the end returns a placeholder with id -1 and phase Canceled. It also logs a
  // problem, so the log text has to be fetched after this call.
  const Touch none = Input::GetTouch(0);
  EXPECT_EQ(none.fingerId, -1);
  EXPECT_EQ(none.phase, TouchPhase::Canceled);
  const std::string problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("finger 4 moved while not down"));
  EXPECT_THAT(problems, HasSubstr("finger 5 went up while not down"));
  EXPECT_THAT(problems, HasSubstr("finger id -1 is below 0"));
  EXPECT_THAT(problems, HasSubstr("finger 6 down at (nan, 10) is not a screen position"));
  EXPECT_THAT(problems, HasSubstr("finger 6 down at (10, inf) is not a screen position"));
  EXPECT_THAT(problems, HasSubstr("GetTouch(0): there are 0 touches"));
}

TEST_F(InputTest, ASecondDownOfAFingerThatIsDownIsAMove) {
  LogCapture log;
  Input::InjectFinger(2, Finger::Down, 10, 10);
  Frames();
  // The finger stays one touch: the second down moves it from 10 to 40, a change of 30, and is
  // also logged as a problem.
  Input::InjectFinger(2, Finger::Down, 40, 10);
  Frames();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{30, 0}));
  EXPECT_THAT(log.ProblemText(), HasSubstr("finger 2 went down again without going up"));
}

TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedAndUpForOneFrame) {
  struct Row {
    std::vector<std::pair<KeyCode, bool>> inject;
    bool held, down, up;
  };
  // Each row continues from the state the one before it left. A repeated press of a held key does
  // not count as a new down, and in the tapped case the key reads as held for a frame although its
  // release is already in.
  const std::vector<Row> rows = {
      {{{KeyCode::Space, true}}, true, true, false},
      {{}, true, false, false},
      {{{KeyCode::Space, true}}, true, false, false},  // auto-repeat from the backend
      {{{KeyCode::Space, false}}, false, false, true},
      {{}, false, false, false},
      // Tapped between two frames: down in one, up in the next.
      {{{KeyCode::Space, true}, {KeyCode::Space, false}}, true, true, false},
      {{}, false, false, true},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    for (auto [key, down] : rows[i].inject) Input::InjectKey(key, down);
    Frames();
    SCOPED_TRACE(::testing::Message() << "frame " << i);
    EXPECT_EQ(Input::GetKey(KeyCode::Space), rows[i].held);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), rows[i].down);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), rows[i].up);
    EXPECT_FALSE(Input::GetKey(KeyCode::Enter));
  }
}

TEST_F(InputTest, EscapeAndTheAndroidBackKeyAreOneBackInput) {
  for (KeyCode key : {KeyCode::Escape, KeyCode::Back}) {
    SCOPED_TRACE(KeyCodeName(key));
    Input::InjectKey(key, true);
    Frames();
    EXPECT_TRUE(Input::GetBackDown());
    Frames();
    EXPECT_FALSE(Input::GetBackDown()) << "only in the frame it went down";
    // Released before the next key is tried, so that each key starts from up and its press counts
    // as new.
    Input::InjectKey(key, false);
    Frames();
    EXPECT_FALSE(Input::GetBackDown());
  }
  Input::InjectKey(KeyCode::Enter, true);
  Frames();
  EXPECT_FALSE(Input::GetBackDown());
}

TEST_F(InputTest, VirtualAxesComeFromKeysOrTheController) {
  struct Row {
    const char* what;
    std::vector<KeyCode> keys;
    float leftX, leftY;
    float horizontal, vertical;
  };
  // Rescales the range from the edge of the dead zone to 1 onto 0 to 1, so the value grows from 0
  // at the edge instead of jumping.
  const float stretched = (0.6f - Input::kStickDeadZone) / (1 - Input::kStickDeadZone);
  const std::vector<Row> rows = {
      {"nothing", {}, 0, 0, 0, 0},
      {"D and W", {KeyCode::D, KeyCode::W}, 0, 0, 1, 1},
      {"arrows", {KeyCode::LeftArrow, KeyCode::DownArrow}, 0, 0, -1, -1},
      {"opposite keys cancel", {KeyCode::A, KeyCode::D}, 0, 0, 0, 0},
      {"stick inside the dead zone", {}, 0.15f, -0.19f, 0, 0},
      {"stick past the dead zone is stretched", {}, 0.6f, -0.6f, stretched, -stretched},
      {"a key beats a half-pushed stick", {KeyCode::A}, 0.6f, 0, -1, 0},
      {"out of range values are clamped", {}, 3, -7, 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (KeyCode k : r.keys) Input::InjectKey(k, true);
    // Set in each row, even to 0, because an axis keeps its last value; otherwise one row's stick
    // would leak into the next.
    Input::InjectGamepadAxis(GamepadAxis::LeftX, r.leftX);
    Input::InjectGamepadAxis(GamepadAxis::LeftY, r.leftY);
    Frames();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), r.horizontal);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), r.vertical);
    // The keys are let go and a frame is stepped so that the next row starts with none held.
    for (KeyCode k : r.keys) Input::InjectKey(k, false);
    Frames();
  }
  // The last row left the stick pushed far out. It is centred so that the horizontal 1 below can
  // come only from the D-pad.
  Input::InjectGamepadAxis(GamepadAxis::LeftX, 0);
  Input::InjectGamepadAxis(GamepadAxis::LeftY, 0);
  Input::InjectGamepadButton(GamepadButton::DPadRight, true);
  Input::InjectGamepadAxis(GamepadAxis::RightY, -1);
  Frames();
  EXPECT_TRUE(Input::GetButtonDown(GamepadButton::DPadRight));
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  EXPECT_FLOAT_EQ(Input::GetAxis("LookVertical"), -1);
}

TEST_F(InputTest, AnUnknownAxisReadsZeroAndIsReportedOnce) {
  LogCapture log;
  EXPECT_EQ(Input::GetAxis("Horizantal"), 0);
  EXPECT_EQ(Input::GetAxis("Horizantal"), 0);
  const std::string problems = log.ProblemText();
  EXPECT_THAT(problems, HasSubstr("GetAxis(\"Horizantal\"): no such axis"));
  // The first and last place of the name are the same, so it occurs once in the log although the
  // axis was read twice.
  EXPECT_EQ(problems.find("Horizantal"), problems.rfind("Horizantal"));
}

TEST_F(InputTest, ReleaseAllCancelsFingersAndLetsGoOfKeys) {
  Input::InjectFinger(1, Finger::Down, 10, 10);
  Input::InjectKey(KeyCode::W, true);
  Input::InjectGamepadAxis(GamepadAxis::LeftX, 1);
  Frames();
  // Finger 2 has no reported touch yet when everything is released. It still gets its Began in the
  // next frame and its Canceled in the one after, while finger 1, already seen, is cancelled at
  // once.
  Input::InjectFinger(2, Finger::Down, 30, 30);  // not yet seen by a frame
  Input::ReleaseAll();
  Frames();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  // The stick was at 1 and nothing set it back, so 0 here shows that ReleaseAll also resets
  // gamepad axes.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  Frames();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  Frames();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, FingerActionsAndKeysParseFromText) {
  Finger a;
  // The parsers report success through the return value and write the result through the pointer,
  // so the result is read only after a successful parse.
  ASSERT_TRUE(Input::ParseFingerAction("move", &a));
  EXPECT_EQ(a, Finger::Move);
  EXPECT_FALSE(Input::ParseFingerAction("press", &a));
  KeyCode k;
  ASSERT_TRUE(ParseKeyCode("Alpha7", &k));
  EXPECT_EQ(k, KeyCode::Alpha7);
  EXPECT_EQ(KeyCodeName(KeyCode::Escape), "Escape");
  EXPECT_FALSE(ParseKeyCode("None", &k));
  EXPECT_FALSE(ParseKeyCode("F13", &k));
}

TEST(InputWithoutEngine, ReadsNothingAndRefusesEvents) {
  LogCapture log;
  // The test uses no fixture and stops here if an engine is current, since the checks below depend
  // on there being none: reads give neutral values, and an injected event is logged and dropped.
  ASSERT_FALSE(Engine::HasCurrent());
  Input::InjectFinger(0, Input::Finger::Down, 1, 1);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
  EXPECT_THAT(log.ProblemText(), HasSubstr("InjectFinger: no engine is running"));
}

}  // namespace engine::testing
