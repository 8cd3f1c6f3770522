/*
 * Moves a highlight between menu buttons by keyboard and gamepad and checks which button it lands
 * on and which ones get pressed. The fixture lays out three buttons and a hidden panel with a
 * button of its own, which the navigator is told to treat as modal. Input is injected and takes
 * effect as frames run, and each press appends the button's name to one string, so tests can
 * compare the presses in order.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/screens/MenuNavigator.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/input/GamepadButton.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/screens/ScreensFixture.h"

namespace game {
namespace {

class MenuNavigatorTest : public testing::ScreensTest {
 protected:
  MenuNavigatorTest() {
    canvas = Make("Canvas");
    canvas->AddComponent<engine::RectTransform>();
    play = MakeButton("Play", canvas, {960, 700});
    shop = MakeButton("Shop", canvas, {1260, 500});
    cars = MakeButton("Cars", canvas, {660, 500});
    modal = Hidden("Quit", canvas);
    modal->AddComponent<engine::RectTransform>();
    yes = MakeButton("Yes", modal, {800, 400});
    nav = Make("Navigator")->AddComponent<MenuNavigator>();
    // Being listed is not enough to hold the highlight: while the panel is hidden, the buttons
    // behind it stay reachable.
    nav->modals = {modal};
    Frames(1);
  }
  engine::Button* MakeButton(const std::string& name, engine::GameObject* parent,
                             engine::Vector2 at) {
    engine::GameObject* o = Make(name, parent);
    o->AddComponent<engine::RectTransform>();
    o->transform().SetPosition({at.x, at.y, 0});
    auto* b = o->AddComponent<engine::Button>();
    // The name is captured by value because the callback outlives this call. Each entry ends in a
    // space, so expected strings do too.
    b->onClick.Add(this, name, [this, name] { pressed += name + " "; });
    return b;
  }
  // Holds the key for one frame and releases it for another, so that the same key sent twice
  // counts as two presses.
  void Key(engine::KeyCode key) {
    engine::Input::InjectKey(key, true);
    Frames(1);
    engine::Input::InjectKey(key, false);
    Frames(1);
  }
  std::string SelectedName() { return nav->Selected() ? nav->Selected()->gameObject().name : ""; }

  engine::GameObject* canvas = nullptr;
  engine::GameObject* modal = nullptr;
  engine::Button *play = nullptr, *shop = nullptr, *cars = nullptr, *yes = nullptr;
  MenuNavigator* nav = nullptr;
  std::string pressed;
};

TEST_F(MenuNavigatorTest, ArrowsMoveTheHighlightAndEnterPresses) {
  Key(engine::KeyCode::Enter);  // nothing selected yet
  EXPECT_EQ(pressed, "");
  Key(engine::KeyCode::DownArrow);  // the first key shows the top-left button
  EXPECT_EQ(SelectedName(), "Play");
  EXPECT_FLOAT_EQ(play->transform().localScale().x, MenuNavigator::kHighlightScale);
  Key(engine::KeyCode::DownArrow);
  // Shop and Cars are equally far below Play, so Down could land on either. Going right afterwards
  // ends on Shop in both cases.
  Key(engine::KeyCode::RightArrow);
  EXPECT_EQ(SelectedName(), "Shop");
  EXPECT_FLOAT_EQ(play->transform().localScale().x, 1);
  Key(engine::KeyCode::RightArrow);  // nothing further right
  EXPECT_EQ(SelectedName(), "Shop");
  // A acts as left and takes the highlight from Shop to Cars, Space presses it, the pad's up
  // returns to Play and Enter presses that.
  Key(engine::KeyCode::A);
  Key(engine::KeyCode::Space);
  engine::Input::InjectGamepadButton(engine::GamepadButton::DPadUp, true);
  Frames(1);
  engine::Input::InjectGamepadButton(engine::GamepadButton::DPadUp, false);
  Frames(1);
  Key(engine::KeyCode::Enter);
  EXPECT_EQ(pressed, "Cars Play ");
}

// The panel opens while Play is still highlighted. Enter must not reach it, and the next arrow
// moves the highlight into the panel whatever its direction.
TEST_F(MenuNavigatorTest, AnOpenModalPanelKeepsTheHighlightInside) {
  Key(engine::KeyCode::DownArrow);
  modal->SetActive(true);
  Key(engine::KeyCode::Enter);  // Play is behind the panel now
  EXPECT_EQ(pressed, "");
  Key(engine::KeyCode::LeftArrow);
  EXPECT_EQ(SelectedName(), "Yes");
  Key(engine::KeyCode::UpArrow);
  EXPECT_EQ(SelectedName(), "Yes");
  Key(engine::KeyCode::Enter);
  EXPECT_EQ(pressed, "Yes ");
}

TEST_F(MenuNavigatorTest, AButtonInAScrollListIsBroughtToItsMiddle) {
  engine::GameObject* view = Make("Scroll", canvas);
  view->AddComponent<engine::RectTransform>()->SetSizeDelta({400, 200});
  view->transform().SetPosition({960, 200, 0});
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->SetMovementType(engine::ScrollRect::MovementType::Unrestricted);
  engine::GameObject* content = Make("Content", view);
  scroll->SetContent(content->AddComponent<engine::RectTransform>());
  for (int i = 0; i < 4; ++i) {
    engine::Button* b = MakeButton("Row" + std::to_string(i), content, {0, 0});
    // Rows stand 300 apart, which puts Row3 at 900, well outside a view 400 wide. It can only
    // reach the middle if the navigator scrolls the content.
    b->GetComponent<engine::RectTransform>()->SetAnchoredPosition({300.f * i, 0});
  }
  Frames(1);
  Key(engine::KeyCode::DownArrow);  // Play
  Key(engine::KeyCode::DownArrow);  // down into the list
  EXPECT_EQ(SelectedName(), "Row0");
  for (int i = 0; i < 3; ++i) Key(engine::KeyCode::RightArrow);
  EXPECT_EQ(SelectedName(), "Row3");
  const engine::Vector3 at =
      view->transform().InverseTransformPoint(nav->Selected()->transform().position());
  EXPECT_NEAR(at.x, 0, 1e-3);
}

TEST_F(MenuNavigatorTest, ThePadsEastButtonIsBack) {
  engine::Input::InjectGamepadButton(engine::GamepadButton::East, true);
  bool back = false;
  // Asks during the frame in which the press arrives, since a check after the frame could come too
  // late. The |= keeps a hit even if the handler runs again.
  engine_->AddPhaseHandler(engine::Phase::Tweens, [&] { back |= MenuNavigator::BackPressed(); });
  Frames(1);
  EXPECT_TRUE(back);
}

}  // namespace
}  // namespace game
