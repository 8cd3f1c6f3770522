// Every text the game shows reads: each screen and each of its dialogs is drawn in a window, and
// every visible label's colour is measured against what is drawn behind its letters (the same
// frame with that label hidden). No text may fall below a contrast of 4.5:1 (WCAG AA).

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/progress/GameConstants.h"
#include "game/scenes/SceneCatalog.h"
#include "game/screens/LocalDateTime.h"
#include "game/services/TaskHandler.h"
#include "platform/engine/storage/Prefs.h"
#include "tests/window/WindowFixture.h"

namespace engine::testing {
namespace {

float Linear(float c) {
  return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
float RelativeLuminance(float r, float g, float b) {
  return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b);
}
float Ratio(float a, float b) {
  return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

class ContrastTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Prefs::Install(PrefsStore::InMemory());
    game::TaskHandler::tasks.clear();
    game::RegisterGameScenes(*engine_);
  }
  void TearDown() override {
    WindowTest::TearDown();
    game::TaskHandler::tasks.clear();
    Prefs::Install(nullptr);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) backend_->RunFixedFrame(1.0 / 60);
  }
  Screenshot Still() {
    Screenshot shot;
    backend_->RunFixedFrame(0, &shot);
    return shot;
  }

  // Measures every visible text under `root`; returns a line for each that reads badly.
  std::vector<std::string> Check(const std::string& where, GameObject* root) {
    std::vector<std::string> bad;
    if (!root) return {where + ": not found"};
    int measured = 0;
    // One picture of everything shown; then one per label with that label hidden.
    const Screenshot shown = Still();
    for (Text* text : root->GetComponentsInChildren<Text>()) {
      if (text->text().empty() || !text->isActiveAndEnabled()) continue;
      RectTransform* rt = text->rectTransform();
      if (!rt) continue;
      const auto c = rt->worldCorners();
      const int x0 = std::max(0, static_cast<int>(std::floor(std::min(c[0].x, c[1].x))));
      const int x1 = std::min(kWidth, static_cast<int>(std::ceil(std::max(c[2].x, c[3].x))));
      const int y0 = std::max(0, kHeight - static_cast<int>(std::ceil(std::max(c[1].y, c[2].y))));
      const int y1 =
          std::min(kHeight, kHeight - static_cast<int>(std::floor(std::min(c[0].y, c[3].y))));
      if (x1 <= x0 || y1 <= y0) continue;
      // Copies of the same words beside it (a title's shadow and weight) are one label with it:
      // hidden together, and measured once, by the copy drawn last.
      std::vector<Text*> copies;
      if (Transform* parent = text->transform().parent())
        for (int i = 0; i < parent->childCount(); ++i)
          if (auto* t = parent->GetChild(i)->gameObject().GetComponent<Text>();
              t && t->isActiveAndEnabled() && t->text() == text->text())
            copies.push_back(t);
      if (!copies.empty() && copies.back() != text) continue;
      if (copies.empty()) copies.push_back(text);
      for (Text* t : copies) t->SetEnabled(false);
      const Screenshot behind = Still();
      for (Text* t : copies) t->SetEnabled(true);
      const Color colour = text->drawColor();
      std::vector<float> ratios;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          const Color32 a = shown.Pixel(x, y), b = behind.Pixel(x, y);
          // The letters' own pixels: where the label changes the picture clearly.
          if (Distance(a, b) < 60) continue;
          const float br = b.r / 255.0f, bg = b.g / 255.0f, bb = b.b / 255.0f;
          const float tr = colour.r * colour.a + br * (1 - colour.a);
          const float tg = colour.g * colour.a + bg * (1 - colour.a);
          const float tb = colour.b * colour.a + bb * (1 - colour.a);
          ratios.push_back(Ratio(RelativeLuminance(tr, tg, tb), RelativeLuminance(br, bg, bb)));
        }
      if (ratios.size() < 4) continue;
      ++measured;
      std::sort(ratios.begin(), ratios.end());
      // The worst tenth may be the edge of something behind; the rest must read.
      const float low = ratios[ratios.size() / 10];
      if (low < 4.5f)
        bad.push_back(where + ": \"" + text->text() + "\" (" + text->gameObject().name + ") " +
                      std::to_string(low).substr(0, 4) + ":1");
    }
    if (measured == 0) bad.push_back(where + ": no text measured");
    return bad;
  }
  void Show(const char* path, bool on) {
    if (GameObject* o = engine_->FindByPath(path)) o->SetActive(on);
  }
  std::vector<std::string> failures_;
  void Expect(std::vector<std::string> found) {
    failures_.insert(failures_.end(), found.begin(), found.end());
  }
};

TEST_F(ContrastTest, NoTextOnAnyScreenOrDialogReadsBelowFourAndAHalfToOne) {
  // No daily reward today, so the main menu opens bare.
  Prefs::SetString(game::GameConstants::LAST_DATE_TIME, game::LocalDateTime::Now().Format());
  Prefs::SetInt(game::GameConstants::LEVEL_UNLOCK, 3);
  Prefs::SetInt(game::GameConstants::COINS_EARNED, 1250);
  ASSERT_TRUE(engine_->LoadScene("MenuScene"));
  if (!Open()) return;
  Run(30);
  Expect(Check("menu", engine_->FindByPath("Canvas")));
  for (const char* dialog : {"Canvas/DailyRewardPanel", "Canvas/EarnCoinPanel", "Canvas/RateDialog",
                             "Canvas/QuitPanel", "Canvas/SettingsPanel"}) {
    Show(dialog, true);
    Run(2);
    Expect(Check(dialog, engine_->FindByPath(dialog)));
    Show(dialog, false);
  }

  struct Screen {
    const char* scene;
    std::vector<const char*> dialogs;
  };
  for (const Screen& s :
       {Screen{"LevelSelectionScene", {"Canvas/EarnCoinPanel"}},
        Screen{"VehicleSelectionScene", {"Canvas/AlertPanel", "Canvas/PurchasePanel"}},
        Screen{"ItemPurchaseScene", {"Canvas/AlertPanel"}}}) {
    ASSERT_TRUE(engine_->LoadScene(s.scene));
    Run(40);
    Expect(Check(s.scene, engine_->FindByPath("Canvas")));
    for (const char* dialog : s.dialogs) {
      Show(dialog, true);
      Run(2);
      Expect(Check(std::string(s.scene) + " " + dialog, engine_->FindByPath(dialog)));
      Show(dialog, false);
    }
  }

  ASSERT_TRUE(engine_->LoadScene("GamePlay"));
  Run(200);
  Expect(Check("order", engine_->FindByPath("Canvas/AlertPanel")));
  Show("Canvas/AlertPanel", false);
  Run(2);
  Expect(Check("play HUD", engine_->FindByPath("Canvas/HUD")));
  Expect(Check("play timer", engine_->FindByPath("Canvas/TimerLayer")));
  for (const char* panel :
       {"Canvas/PausePanel", "Canvas/LevelFailedPanel", "Canvas/LevelCompletePanel",
        "Canvas/GameCompletePanel", "Canvas/SettingsPanel"}) {
    Show(panel, true);
    Run(2);
    Expect(Check(panel, engine_->FindByPath(panel)));
    Show(panel, false);
  }
  for (const std::string& f : failures_) ADD_FAILURE() << f;
}

}  // namespace
}  // namespace engine::testing
