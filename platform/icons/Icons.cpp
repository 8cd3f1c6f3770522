/*
 * Paints icons from distance functions over a unit square: negative inside a shape, positive
 * outside, with larger y meaning higher up. The minimum of two distances joins shapes, Without
 * cuts one from another, and subtracting a constant thickens a shape and rounds its corners. Add
 * calls RegisterAll, which has RegisterPainted run Make for each name not yet in the texture
 * library; Make picks the shape and Paint turns it into texels. Painting may be spread over
 * several threads, but registering is left to the calling thread.
 */
#include "platform/icons/Icons.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/core/Engine.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace icons {

namespace {

using engine::Color;
constexpr float kPi = 3.14159265f;
using P = Point;

float Len(float x, float y) {
  return std::sqrt(x * x + y * y);
}

}  // namespace

float Circle(P p, P c, float r) {
  return Len(p.x - c.x, p.y - c.y) - r;
}

float Ellipse(P p, P c, P radii) {
  // Exact on the axes and close enough between them for a one-texel edge.
  const float dx = (p.x - c.x) / radii.x, dy = (p.y - c.y) / radii.y;
  // Dividing by the radii has turned the outline into a unit circle, so both must be above zero;
  // the smaller one scales the result back.
  return (Len(dx, dy) - 1) * std::min(radii.x, radii.y);
}

// half is measured to the outer edge, rounding included. With half (0.3, 0.2) and radius 0.05, a
// point 0.4 to the right of c has qx 0.15 and qy -0.15, giving 0.15 - 0.05 = 0.1, the true gap.
float Box(P p, P c, P half, float radius) {
  const float qx = std::fabs(p.x - c.x) - half.x + radius;
  const float qy = std::fabs(p.y - c.y) - half.y + radius;
  return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float Segment(P p, P a, P b) {
  const float vx = b.x - a.x, vy = b.y - a.y, wx = p.x - a.x, wy = p.y - a.y;
  // How far along the segment the nearest point lies, held to 0..1 so that the ends act as round
  // caps. The squared length is the divisor, so a and b must differ.
  const float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
  return Len(wx - vx * t, wy - vy * t);
}

// The size is the distance to the nearest edge; the sign comes from counting how many edges a ray
// to the right crosses, an odd count meaning inside. The corners may run either way round, and the
// last joins the first.
float Polygon(P p, const std::vector<P>& corners) {
  float d = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const P a = corners[i], b = corners[j];
    d = std::min(d, Segment(p, a, b));
    // The first test makes sure the edge's ends differ in height, so the division is never by
    // zero. It also counts a corner shared by two edges consistently when the ray passes right
    // through it.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside ? -d : d;
}

// Distance to a thin curve running anticlockwise from a0 to a1, in radians. It is never negative,
// so callers subtract half the stroke width to give it a body.
float Arc(P p, P c, float r, float a0, float a1) {
  // atan2 answers within -pi..pi, so the angle is lifted to a0 or above. With a0 = 1.1, a point at
  // -0.5 becomes about 5.78 and counts as on an arc that ends at 2 pi.
  float a = std::atan2(p.y - c.y, p.x - c.x);
  while (a < a0) a += 2 * kPi;
  if (a <= a1) return std::fabs(Len(p.x - c.x, p.y - c.y) - r);
  const P e0{c.x + r * std::cos(a0), c.y + r * std::sin(a0)};
  const P e1{c.x + r * std::cos(a1), c.y + r * std::sin(a1)};
  // Beyond the sweep the nearer end point counts, which rounds off the stroke's ends.
  return std::min(Len(p.x - e0.x, p.y - e0.y), Len(p.x - e1.x, p.y - e1.y));
}

float Without(float shape, float hole) {
  // Inside the hole -hole is positive and wins, putting the point outside the result.
  return std::max(shape, -hole);
}

// Paints layers one over the other; the transparent texels keep the bottom layer's colour so
// that filtering and mipmaps leave no dark fringe.
std::shared_ptr<engine::Texture> Paint(std::string_view name, const std::vector<Layer>& layers) {
  // Needs at least one layer; front() on an empty list is undefined.
  const Color edge = layers.front().colour;
  auto t =
      engine::Texture::Solid(std::string(name), Color(edge.r, edge.g, edge.b, 0), kSize, kSize);
  t->pointFilter = false;
  const float texel = 1.0f / kSize;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      // Sampled at the texel's centre, hence the half.
      const P p{(static_cast<float>(x) + 0.5f) * texel, (static_cast<float>(y) + 0.5f) * texel};
      Color out(edge.r, edge.g, edge.b, 0);
      for (const Layer& l : layers) {
        // Coverage across a one-texel edge: 0.5 on the outline, 0.25 a quarter texel outside, and
        // full from half a texel inside.
        const float a = std::clamp(0.5f - l.shape(p) / texel, 0.0f, 1.0f) * l.colour.a;
        if (a <= 0) continue;
        // Lays the new layer over what is there. Colours are kept unmultiplied by alpha, so the
        // mix divides by the total, which is above zero because a is. Half-covering white over
        // opaque black gives total 1 and a grey of 0.5.
        const float total = a + out.a * (1 - a);
        const auto mix = [&](float src, float dst) {
          return (src * a + dst * out.a * (1 - a)) / total;
        };
        out = Color(mix(l.colour.r, out.r), mix(l.colour.g, out.g), mix(l.colour.b, out.b), total);
      }
      // Untouched texels keep the transparent edge colour that the texture was filled with.
      if (out.a > 0) t->SetPixel(x, y, engine::Color32::From(out));
    }
  return t;
}

namespace {

float StarShape(P p, P c, float outer, float inner) {
  std::vector<P> corners(10);
  for (size_t i = 0; i < corners.size(); ++i) {
    const float r = i % 2 ? inner : outer;
    // Starts straight up and steps 36 degrees, so the even corners are the five points and the odd
    // ones the notches between them.
    const float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
    corners[i] = {c.x + r * std::cos(a), c.y + r * std::sin(a)};
  }
  return Polygon(p, corners);
}

using Shape = Distance;

// A single opaque white layer; the colour is chosen later, as Add does with SetColor.
std::shared_ptr<engine::Texture> White(std::string_view name, Shape shape) {
  return Paint(name, {{std::move(shape), Color(1, 1, 1, 1)}});
}

// Stroke half-width of the line icons, so they share one weight.
constexpr float kStroke = 0.075f;

float Chevron(P p, bool right) {
  const float tip = right ? 0.66f : 0.34f, tail = right ? 0.38f : 0.62f;
  // Both strokes share the tip, and taking off 0.09 makes them 0.18 thick with round ends.
  return std::min(Segment(p, {tail, 0.2f}, {tip, 0.5f}), Segment(p, {tip, 0.5f}, {tail, 0.8f})) -
         0.09f;
}

float Arrow(P p, float y, bool right) {
  const float head = right ? 0.8f : 0.2f, tail = right ? 0.2f : 0.8f;
  // The barbs lie 0.2 behind the head: a right arrow has its head at 0.8 and its barbs at 0.6.
  const float barb = right ? head - 0.2f : head + 0.2f;
  return std::min({Segment(p, {tail, y}, {head, y}), Segment(p, {head, y}, {barb, y + 0.16f}),
                   Segment(p, {head, y}, {barb, y - 0.16f})}) -
         0.06f;
}

float Lock(P p) {
  const float body = Box(p, {0.5f, 0.34f}, {0.3f, 0.23f}, 0.07f);
  // A half ring above y 0.6 and two straight legs below it, at 0.5 plus and minus the ring's
  // radius of 0.18 so that they meet. The legs reach down to 0.45, inside the body, whose top is
  // at 0.57, so no gap shows.
  const float shackle = (p.y >= 0.6f ? Arc(p, {0.5f, 0.6f}, 0.18f, 0, kPi)
                                     : std::min(Segment(p, {0.32f, 0.6f}, {0.32f, 0.45f}),
                                                Segment(p, {0.68f, 0.6f}, {0.68f, 0.45f}))) -
                        0.065f;
  const float keyhole =
      std::min(Circle(p, {0.5f, 0.38f}, 0.065f), Box(p, {0.5f, 0.27f}, {0.03f, 0.08f}, 0.02f));
  return Without(std::min(body, shackle), keyhole);
}

float Gear(P p) {
  const float a = std::atan2(p.y - 0.5f, p.x - 0.5f);
  // Eight teeth with flat tops: a square wave of the angle, its edges rounded by the clamp.
  const float wave = std::clamp(std::cos(8 * a) * 3.0f, -1.0f, 1.0f);
  // The outline swings between radius 0.27 in the gaps and 0.41 on the teeth.
  const float r = 0.34f + 0.07f * wave;
  return Without(Len(p.x - 0.5f, p.y - 0.5f) - r, Circle(p, {0.5f, 0.5f}, 0.13f));
}

float Speaker(P p) {
  const float box = Box(p, {0.22f, 0.5f}, {0.09f, 0.12f}, 0.03f);
  const float cone = Polygon(p, {{0.26f, 0.38f}, {0.26f, 0.62f}, {0.5f, 0.82f}, {0.5f, 0.18f}});
  // Two arcs around one centre, each opening to the right by 0.9 radians above and below the
  // level.
  const float waves =
      std::min(Arc(p, {0.5f, 0.5f}, 0.16f, -0.9f, 0.9f), Arc(p, {0.5f, 0.5f}, 0.31f, -0.9f, 0.9f)) -
      0.05f;
  return std::min({box, cone - 0.02f, waves});
}

float Note(P p) {
  const auto head = [&](P c) {
    // A tilted oval: a circle squashed along a turned axis.
    const float dx = p.x - c.x, dy = p.y - c.y, ca = 0.87f, sa = 0.5f;
    // Dividing the length along the turned axis by 1.3 stretches the oval that way, to a
    // half-length of 0.117 against 0.09 across.
    const float u = (dx * ca + dy * sa) / 1.3f, v = -dx * sa + dy * ca;
    return Len(u, v) - 0.09f;
  };
  // The second stem is shifted from the first by (0.4, 0.06), the same step as between the two
  // heads, so each keeps its place beside its head.
  const float stems = std::min(Box(p, {0.395f, 0.55f}, {0.035f, 0.3f}, 0.01f),
                               Box(p, {0.795f, 0.61f}, {0.035f, 0.3f}, 0.01f));
  const float beam = Polygon(p, {{0.36f, 0.85f}, {0.83f, 0.93f}, {0.83f, 0.79f}, {0.36f, 0.71f}});
  return std::min({head({0.3f, 0.27f}), head({0.7f, 0.33f}), stems, beam});
}

float Home(P p) {
  const float roof = Polygon(p, {{0.14f, 0.52f}, {0.5f, 0.86f}, {0.86f, 0.52f}}) - 0.03f;
  const float walls = Box(p, {0.5f, 0.32f}, {0.26f, 0.2f}, 0.03f);
  // The door reaches down to 0.10 and the walls end at 0.12, so the cut runs out through the
  // floor.
  return Without(std::min(roof, walls), Box(p, {0.5f, 0.22f}, {0.075f, 0.12f}, 0.03f));
}

float Restart(P p) {
  // An arc round from the top right, anticlockwise, its head at the right pointing up into the
  // gap it leaves.
  const float arc = Arc(p, {0.5f, 0.5f}, 0.27f, 1.1f, 2 * kPi) - kStroke;
  // The base is centred on x 0.77, where the arc of radius 0.27 ends.
  const float head = Polygon(p, {{0.6f, 0.5f}, {0.94f, 0.5f}, {0.77f, 0.72f}});
  return std::min(arc, head);
}

float Swap(P p) {
  return std::min(Arrow(p, 0.66f, true), Arrow(p, 0.34f, false));
}

float Bulb(P p) {
  const float glass = Circle(p, {0.5f, 0.6f}, 0.24f);
  const float neck = Box(p, {0.5f, 0.33f}, {0.12f, 0.09f}, 0.03f);
  const float screw = Box(p, {0.5f, 0.17f}, {0.09f, 0.045f}, 0.03f);
  return std::min({glass, neck, screw});
}

float Cart(P p) {
  const float basket = Polygon(p, {{0.22f, 0.72f}, {0.88f, 0.72f}, {0.76f, 0.38f}, {0.32f, 0.38f}});
  // The handle ends on the basket's upper left corner, which joins the two.
  const float handle = Segment(p, {0.08f, 0.82f}, {0.22f, 0.72f}) - 0.05f;
  const float wheels = std::min(Circle(p, {0.36f, 0.2f}, 0.075f), Circle(p, {0.72f, 0.2f}, 0.075f));
  return std::min({basket - 0.02f, handle, wheels});
}

std::vector<Layer> Coin() {
  // A gold coin: a darker milled rim, a bright face, an embossed star and a shine.
  return {
      {[](P p) {
         return Circle(p, {0.5f, 0.5f}, 0.47f);
       },
       Color::Hex(0xb7770f)},
      {[](P p) {
         return Circle(p, {0.5f, 0.52f}, 0.42f);
       },
       Color::Hex(0xf2a922)},
      {[](P p) {
         return Circle(p, {0.5f, 0.53f}, 0.34f);
       },
       Color::Hex(0xffcd45)},
      {[](P p) {
         // This darker star is larger and sits 0.02 lower than the pale one painted over it next,
         // so its rim shows as a shadow. The order of the layers matters.
         return StarShape(p, {0.5f, 0.52f}, 0.22f, 0.095f);
       },
       Color::Hex(0xe39a17)},
      {[](P p) {
         return StarShape(p, {0.5f, 0.54f}, 0.2f, 0.085f);
       },
       Color::Hex(0xfff0b0)},
      {[](P p) {
         return Arc(p, {0.5f, 0.53f}, 0.28f, 1.9f, 2.7f) - 0.03f;
       },
       Color(1, 1, 1, 0.8f)},
  };
}

}  // namespace

std::shared_ptr<engine::Texture> Make(std::string_view name) {
  if (name == kPause)
    return White(name, [](P p) {
      return std::min(Box(p, {0.34f, 0.5f}, {0.095f, 0.3f}, 0.05f),
                      Box(p, {0.66f, 0.5f}, {0.095f, 0.3f}, 0.05f));
    });
  if (name == kPlay)
    return White(name, [](P p) {
      return Polygon(p, {{0.33f, 0.24f}, {0.33f, 0.76f}, {0.76f, 0.5f}}) - 0.05f;
    });
  if (name == kClose)
    return White(name, [](P p) {
      return std::min(Segment(p, {0.27f, 0.27f}, {0.73f, 0.73f}),
                      Segment(p, {0.27f, 0.73f}, {0.73f, 0.27f})) -
             0.085f;
    });
  if (name == kBack) return White(name, [](P p) { return Arrow(p, 0.5f, false); });
  if (name == kNext) return White(name, [](P p) { return Chevron(p, true); });
  if (name == kPrevious) return White(name, [](P p) { return Chevron(p, false); });
  if (name == kLock) return White(name, Lock);
  if (name == kCoin) return Paint(name, Coin());
  if (name == kVideo)
    return White(name, [](P p) {
      return Without(Box(p, {0.5f, 0.5f}, {0.4f, 0.29f}, 0.09f),
                     Polygon(p, {{0.42f, 0.35f}, {0.42f, 0.65f}, {0.66f, 0.5f}}) - 0.02f);
    });
  if (name == kTick)
    return White(name, [](P p) {
      return std::min(Segment(p, {0.2f, 0.52f}, {0.41f, 0.3f}),
                      Segment(p, {0.41f, 0.3f}, {0.8f, 0.72f})) -
             0.085f;
    });
  if (name == kSound) return White(name, Speaker);
  if (name == kMusic) return White(name, Note);
  if (name == kSettings) return White(name, Gear);
  if (name == kStar)
    return White(name, [](P p) { return StarShape(p, {0.5f, 0.48f}, 0.46f, 0.2f) - 0.01f; });
  if (name == kHome) return White(name, Home);
  if (name == kRestart) return White(name, Restart);
  if (name == kSwap) return White(name, Swap);
  if (name == kHint) return White(name, Bulb);
  if (name == kCart) return White(name, Cart);
  // An unknown name gives null, which RegisterPainted skips.
  return nullptr;
}

void RegisterPainted(
    const std::vector<std::string>& names,
    const std::function<std::shared_ptr<engine::Texture>(std::string_view)>& make) {
  std::vector<std::string_view> missing;
  // A name already in the library is left alone, so a texture registered earlier under it stays.
  // The views point into names, which outlives the painting since the threads are joined before
  // returning.
  for (const std::string& name : names)
    if (!engine::TextureLibrary::Find(name)) missing.push_back(name);
  if (missing.empty()) return;
  // Sized before any thread starts, so the slots never move and each thread writes only to its
  // own.
  std::vector<std::shared_ptr<engine::Texture>> made(missing.size());
  std::atomic<size_t> next{0};
  const auto paint = [&] {
    // The atomic counter hands out each index once, whichever thread asks. make can run on several
    // threads at the same time, so it must not change shared state unguarded.
    for (size_t i = next++; i < missing.size(); i = next++) made[i] = make(missing[i]);
  };
#ifndef __EMSCRIPTEN__
  // Each picture is painted on its own, so a few threads paint them side by side: the boot
  // screen is built before its first frame is drawn, and would wait for all of them one by one.
  std::vector<std::thread> helpers;
  const unsigned cores = std::thread::hardware_concurrency();
  try {
    // This thread paints too, so the count starts at 1: eight cores and twenty pictures give three
    // helpers, two pictures give one. An unknown core count is reported as 0 and clamped to 1,
    // which gives none.
    for (unsigned k = 1; k < std::clamp(cores, 1u, 4u) && k < missing.size(); ++k)
      helpers.emplace_back(paint);
  } catch (const std::system_error&) {
    // Fewer helpers, or none: this thread paints what is left.
  }
  paint();
  // The helpers use this function's locals by reference, and the results are complete only once
  // all have finished.
  for (std::thread& t : helpers) t.join();
#else
  paint();
#endif
  // In their order, as one thread registered them.
  for (const auto& texture : made)
    if (texture) engine::TextureLibrary::Register(texture);
}

void RegisterAll() {
  static const std::vector<std::string> names(kAll.begin(), kAll.end());
  RegisterPainted(names, Make);
}

engine::Image* Add(engine::Transform& parent, std::string_view name, float size,
                   const engine::Color& colour, float x, float y) {
  // Makes sure the picture exists before it is named as a sprite. After the first call this costs
  // only the lookups.
  RegisterAll();
  engine::GameObject* go = engine::Engine::Current().CreateGameObject("Icon", &parent);
  auto* rt = go->AddComponent<engine::RectTransform>();
  rt->SetSizeDelta({size, size});
  rt->SetAnchoredPosition({x, y});
  auto* image = go->AddComponent<engine::Image>();
  image->SetSprite(std::string(name));
  image->SetColor(colour);
  // Hit testing passes over the icon, so a touch on it reaches the button or view beneath.
  image->SetRaycastTarget(false);
  return image;
}

}  // namespace icons
