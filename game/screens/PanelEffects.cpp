/*
 * Holds two separate panel behaviours, both driven by the panel being enabled and disabled.
 * HudCover keeps no shared count of open panels: each one looks at its siblings when it closes,
 * and the last to close brings the hidden objects back. Celebration creates its pieces on opening,
 * moves them by simple physics each frame and destroys them when time runs out or the panel
 * closes.
 */
#include "game/screens/PanelEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/core/Color.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/icons/Icons.h"

namespace game {

void HudCover::Describe(engine::TypeBuilder<HudCover>& t) {
  t.Getter("open", [](const HudCover& c) { return static_cast<int64_t>(c.OthersOpen() + 1); });
}

int HudCover::OthersOpen() const {
  // The panels are siblings under one canvas; the ones shown now, this one aside.
  const engine::Transform* canvas = transform().parent();
  if (!canvas) return 0;
  int n = 0;
  for (int i = 0; i < canvas->childCount(); ++i) {
    const engine::GameObject& o = canvas->GetChild(i)->gameObject();
    // Leaving itself out makes the answer the same whether or not this panel already counts as
    // inactive while it closes.
    if (&o == &gameObject() || !o.activeInHierarchy()) continue;
    if (const HudCover* c = o.GetComponent<HudCover>(); c && c->enabled()) ++n;
  }
  return n;
}

void HudCover::OnEnable() {
  for (auto& o : hidden)
    if (o) o->SetActive(false);
}

void HudCover::OnDisable() {
  // With settings stacked on pause, closing settings still finds pause open and changes nothing;
  // closing pause then finds none and shows the objects.
  if (OthersOpen() > 0) return;
  for (auto& o : hidden)
    if (o) o->SetActive(true);
}

void Celebration::Describe(engine::TypeBuilder<Celebration>& t) {
  t.Field("flying", &Celebration::flying);
}

void Celebration::OnEnable() {
  Clear();
  age_ = 0;
  static constexpr engine::Color kColours[] = {
      engine::Color::Hex(0xe63946), engine::Color::Hex(0xffc93c), engine::Color::Hex(0x2a9d8f),
      engine::Color::Hex(0x4d96ff), engine::Color::Hex(0xf4a259), engine::Color::Hex(0x9b5de5)};
  // A xorshift generator giving values from 0 up to, but not including, 1. The seed must not be
  // zero, or it would stay zero. It carries on between openings, so one burst differs from the
  // next.
  auto random = [this] {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ % 10000) / 10000.0f;
  };
  engine::Engine& e = engine::Engine::Current();
  for (int i = 0; i < kPieces; ++i) {
    // Every fourth piece is a coin: 12 of the 48, with 36 pieces of confetti.
    const bool coin = i % 4 == 0;
    engine::RectTransform* rt = nullptr;
    if (coin) {
      rt = icons::Add(transform(), icons::kCoin, 54, engine::Color::white())
               ->GetComponent<engine::RectTransform>();
    } else {
      engine::GameObject* go = e.CreateGameObject("Confetti", &transform());
      rt = go->AddComponent<engine::RectTransform>();
      rt->SetSizeDelta({18 + 14 * random(), 30 + 16 * random()});
      auto* image = go->AddComponent<engine::Image>(kColours[static_cast<size_t>(i) % 6]);
      image->SetCornerRadius(4);
      image->SetRaycastTarget(false);
    }
    rt->gameObject().name = coin ? "CoinBurst" : "Confetti";
    Piece p;
    p.rect = rt;
    // From just above the panel's middle, out and up in a fan, then falling.
    const float angle = 3.14159265f * (0.15f + 0.7f * random());
    const float speed = 700 + 700 * random();
    p.position = {0, 200};
    p.velocity = {speed * std::cos(angle), speed * std::sin(angle)};
    p.spin = (random() - 0.5f) * 720;
    pieces_.push_back(p);
    rt->SetAnchoredPosition(p.position);
  }
  flying = static_cast<int>(pieces_.size());
}

void Celebration::OnDisable() {
  Clear();
}

void Celebration::Update() {
  if (pieces_.empty()) return;
  // Real time: the burst plays out even while the game's clock is held.
  const float dt = static_cast<float>(engine::Engine::Current().unscaledDeltaTime());
  age_ += dt;
  if (age_ >= kSeconds) {
    Clear();
    return;
  }
  for (Piece& p : pieces_) {
    engine::RectTransform* rt = p.rect.get();
    if (!rt) continue;
    p.velocity.y -= 1800 * dt;
    // The cap keeps the factor from going negative on a very long frame: at 2 seconds, 1.6 is cut
    // to 1 and the sideways speed becomes 0 instead of turning round.
    p.velocity.x *= 1 - std::min(1.0f, 0.8f * dt);
    p.position += p.velocity * dt;
    p.angle += p.spin * dt;
    rt->SetAnchoredPosition(p.position);
    rt->transform().SetLocalEulerAngles({0, 0, p.angle});
  }
}

// Runs at opening, at closing and when time is up, so it must work on an empty list. A piece that
// is already gone is passed over.
void Celebration::Clear() {
  for (Piece& p : pieces_)
    if (engine::RectTransform* rt = p.rect.get()) engine::Destroy(&rt->gameObject());
  pieces_.clear();
  flying = 0;
}

}  // namespace game
