/*
 * Draws the dish pictures as stacks of coloured shapes and hands them out by name. Each recipe
 * describes its shapes as functions giving a point's signed distance, negative inside, in a unit
 * square with y up, and lists them back to front; Outlined puts a dark rim behind them.
 * DishIconFor is the way in for cards: it registers the names, then returns the one for the tag or
 * the covered plate's. The registration callback turns a name back into a tag and has MakeDishIcon
 * run the recipe.
 */
#include "game/world/DishIcons.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <vector>

#include "game/world/DishTextures.h"
#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Log.h"
#include "platform/engine/render/Texture.h"
#include "platform/icons/Icons.h"

namespace game {

namespace {

using engine::Color;
using icons::Layer;
using P = icons::Point;

constexpr std::string_view kDishIconPrefix = "icon.dish.";

const Color kOutline = Color::Hex(0x3b2415);
const Color kBun = Color::Hex(0xe3a14f);
const Color kSesame = Color::Hex(0xfff3d6);
const Color kLettuce = Color::Hex(0x6cbf3f);
const Color kCheese = Color::Hex(0xffc93c);
const Color kPatty = Color::Hex(0x7a3e1d);
const Color kTomato = Color::Hex(0xd8402b);
const Color kFry = Color::Hex(0xf7cf4a);
const Color kGold = Color::Hex(0xf2a922);
const Color kCrust = Color::Hex(0xd98a3d);
const Color kBasil = Color::Hex(0x3f9a3a);
const Color kPasta = Color::Hex(0xf4c65a);
const Color kBaked = Color::Hex(0xc8702a);
const Color kTerracotta = Color::Hex(0xb5452f);
const Color kFish = Color::Hex(0xf08a3c);
const Color kFishLight = Color::Hex(0xffc07a);
const Color kWhite = Color::Hex(0xffffff);
const Color kSilver = Color::Hex(0xc9ccd3);
const Color kPlate = Color::Hex(0xe9e4dc);
const Color kSteak = Color::Hex(0x8e4424);
const Color kSeared = Color::Hex(0x4e2412);
const Color kFat = Color::Hex(0xf6e2c6);
const Color kPotato = Color::Hex(0xe8bd6a);
const Color kButter = Color::Hex(0xfff0a0);
const Color kGlass = Color::Hex(0xcdebf4);
const Color kSponge = Color::Hex(0xf0bd72);
const Color kJelly = Color::Hex(0xd8344a);
const Color kCustard = Color::Hex(0xffdc78);
const Color kCream = Color::Hex(0xfff8ec);

// Each picture gets a dark rim round its whole outline, so it reads on the orange card and on
// the cream plate alike.
std::vector<Layer> Outlined(std::vector<icons::Distance> silhouette, std::vector<Layer> layers) {
  // The rim is the first layer, so everything else paints over it and only its overhang shows. The
  // minimum over the parts joins them into one shape, and taking off 0.03 grows it: a point 0.02
  // outside the nearest part comes out at -0.01 and is dark. A part left out of `silhouette` gets
  // no rim where it sticks out.
  std::vector<Layer> out;
  // The closure owns its list of shapes, because it is called after this function has returned.
  out.push_back({[s = std::move(silhouette)](P p) {
                   float d = 1e9f;
                   for (const icons::Distance& f : s) d = std::min(d, f(p));
                   return d - 0.03f;
                 },
                 kOutline});
  for (Layer& l : layers) out.push_back(std::move(l));
  return out;
}

// The upper half of an ellipse. The larger of two distances keeps only what is inside both, and
// centre.y - p.y is positive below the centre: with the centre at 0.5, a point at 0.4 gets at
// least 0.1 and is outside.
float Dome(P p, P centre, P radii) {
  return std::max(icons::Ellipse(p, centre, radii), centre.y - p.y);
}

std::vector<Layer> Burger() {
  const auto top = [](P p) { return Dome(p, {0.5f, 0.5f}, {0.38f, 0.3f}); };
  const auto lettuce = [](P p) {
    float d = icons::Box(p, {0.5f, 0.47f}, {0.4f, 0.035f}, 0.03f);
    // The row of circles gives the leaf a wavy lower edge, hanging to 0.40.
    for (float x = 0.16f; x < 0.86f; x += 0.1f)
      d = std::min(d, icons::Circle(p, {x, 0.44f}, 0.04f));
    return d;
  };
  // The two triangles are corners of the slice drooping to 0.31 and 0.29. They show against the
  // patty because the patty comes earlier in the layer list.
  const auto cheese = [](P p) {
    return std::min({icons::Box(p, {0.5f, 0.41f}, {0.37f, 0.03f}, 0.01f),
                     icons::Polygon(p, {{0.26f, 0.4f}, {0.36f, 0.4f}, {0.31f, 0.31f}}),
                     icons::Polygon(p, {{0.58f, 0.4f}, {0.7f, 0.4f}, {0.64f, 0.29f}})});
  };
  const auto patty = [](P p) { return icons::Box(p, {0.5f, 0.33f}, {0.39f, 0.065f}, 0.06f); };
  const auto bottom = [](P p) { return icons::Box(p, {0.5f, 0.2f}, {0.37f, 0.065f}, 0.06f); };
  std::vector<Layer> layers = {
      {bottom, kBun}, {patty, kPatty}, {cheese, kCheese}, {lettuce, kLettuce}, {top, kBun}};
  // The seed is captured by value, since the shape is evaluated long after the loop variable has
  // gone; the other loops in these recipes do the same.
  for (P seed :
       {P{0.36f, 0.66f}, P{0.5f, 0.72f}, P{0.64f, 0.66f}, P{0.43f, 0.58f}, P{0.58f, 0.59f}})
    layers.push_back({[seed](P p) { return icons::Ellipse(p, seed, {0.03f, 0.018f}); }, kSesame});
  return Outlined({top, lettuce, cheese, patty, bottom}, std::move(layers));
}

std::vector<Layer> KingDeal() {
  // A carton of fries with the king's crown on it.
  const auto fries = [](P p) {
    float d = 1e9f;
    // Fries fan out from the middle: fry 0 runs from x 0.29 to 0.2275 at height 0.8, fry 5 from
    // 0.71 to 0.7725 at height 0.86. Taking 0.038 off the distance to a line gives a round-ended
    // bar 0.076 thick. Their feet at 0.5 are hidden by the carton, which reaches 0.58 and is
    // painted later.
    for (int i = 0; i < 6; ++i) {
      const float x = 0.29f + 0.084f * static_cast<float>(i);
      const float lean = (static_cast<float>(i) - 2.5f) * 0.025f;
      const float top = i % 2 ? 0.86f : 0.8f;
      d = std::min(d, icons::Segment(p, {x, 0.5f}, {x + lean, top}) - 0.038f);
    }
    return d;
  };
  // Subtracting a little from a polygon's distance swells it by that much and rounds its corners.
  const auto carton = [](P p) {
    return icons::Polygon(p, {{0.25f, 0.1f}, {0.75f, 0.1f}, {0.83f, 0.58f}, {0.17f, 0.58f}}) -
           0.02f;
  };
  const auto crown = [](P p) {
    return icons::Polygon(p, {{0.36f, 0.22f},
                              {0.64f, 0.22f},
                              {0.67f, 0.45f},
                              {0.58f, 0.36f},
                              {0.5f, 0.47f},
                              {0.42f, 0.36f},
                              {0.33f, 0.45f}}) -
           0.01f;
  };
  // The crown lies wholly on the carton, so it is left out of the silhouette.
  return Outlined({fries, carton}, {{fries, kFry}, {carton, kTomato}, {crown, kGold}});
}

std::vector<Layer> Pizza() {
  const auto crust = [](P p) { return icons::Circle(p, {0.5f, 0.5f}, 0.42f); };
  std::vector<Layer> layers = {{crust, kCrust},
                               {[](P p) {
                                  return icons::Circle(p, {0.5f, 0.5f}, 0.34f);
                                },
                                kCheese}};
  for (P at : {P{0.36f, 0.62f}, P{0.6f, 0.66f}, P{0.5f, 0.46f}, P{0.66f, 0.42f}, P{0.37f, 0.36f},
               P{0.53f, 0.27f}})
    layers.push_back({[at](P p) { return icons::Circle(p, at, 0.058f); }, kTomato});
  for (P at : {P{0.47f, 0.6f}, P{0.7f, 0.55f}, P{0.42f, 0.47f}, P{0.62f, 0.32f}})
    layers.push_back({[at](P p) { return icons::Ellipse(p, at, {0.035f, 0.02f}); }, kBasil});
  // Only the crust shapes the rim, as every topping stays inside the cheese's 0.34 radius.
  return Outlined({crust}, std::move(layers));
}

std::vector<Layer> Lasagna() {
  // A slab of layers in a baking dish, seen from the front.
  const auto slab = [](P p) { return icons::Box(p, {0.5f, 0.56f}, {0.34f, 0.24f}, 0.04f); };
  const auto dish = [](P p) {
    return std::min({icons::Box(p, {0.5f, 0.26f}, {0.42f, 0.12f}, 0.07f),
                     icons::Box(p, {0.1f, 0.33f}, {0.07f, 0.035f}, 0.03f),
                     icons::Box(p, {0.9f, 0.33f}, {0.07f, 0.035f}, 0.03f)});
  };
  std::vector<Layer> layers = {{slab, kPasta}};
  for (float y : {0.48f, 0.61f})
    layers.push_back({[y](P p) {
                        return icons::Box(p, {0.5f, y}, {0.34f, 0.03f}, 0.01f);
                      },
                      kTomato});
  layers.push_back({[](P p) {
                      return icons::Box(p, {0.5f, 0.69f}, {0.34f, 0.05f}, 0.04f);
                    },
                    kBaked});
  for (P at : {P{0.32f, 0.75f}, P{0.5f, 0.73f}, P{0.66f, 0.76f}})
    layers.push_back({[at](P p) { return icons::Circle(p, at, 0.03f); }, kCheese});
  layers.push_back({[](P p) { return icons::Ellipse(p, {0.58f, 0.81f}, {0.06f, 0.03f}); }, kBasil});
  // The dish goes on after the slab and its toppings so that it covers the slab's foot: the slab
  // starts at 0.32, the dish's body reaches 0.38.
  layers.push_back({dish, kTerracotta});
  layers.push_back({[](P p) {
                      return icons::Box(p, {0.5f, 0.38f}, {0.34f, 0.015f}, 0.01f);
                    },
                    kFishLight});
  return Outlined({slab, dish}, std::move(layers));
}

std::vector<Layer> Fish() {
  const auto body = [](P p) { return icons::Ellipse(p, {0.44f, 0.52f}, {0.3f, 0.19f}); };
  const auto tail = [](P p) {
    return icons::Polygon(p, {{0.68f, 0.52f}, {0.9f, 0.74f}, {0.9f, 0.3f}}) - 0.02f;
  };
  const auto fin = [](P p) {
    return icons::Polygon(p, {{0.36f, 0.68f}, {0.56f, 0.68f}, {0.44f, 0.8f}}) - 0.015f;
  };
  // Fin and tail come before the body, which hides where they join it. The eye needs its order
  // too: white first, then the smaller pupil, set 0.01 further left so that the fish looks ahead.
  return Outlined({body, tail, fin},
                  {{fin, kFish},
                   {tail, kFish},
                   {body, kFish},
                   {[](P p) {
                      return icons::Ellipse(p, {0.42f, 0.45f}, {0.22f, 0.08f});
                    },
                    kFishLight},
                   {[](P p) {
                      return icons::Arc(p, {0.38f, 0.52f}, 0.14f, -0.9f, 0.9f) - 0.018f;
                    },
                    kTomato},
                   {[](P p) {
                      return icons::Circle(p, {0.24f, 0.57f}, 0.045f);
                    },
                    kWhite},
                   {[](P p) {
                      return icons::Circle(p, {0.23f, 0.57f}, 0.022f);
                    },
                    kOutline}});
}

std::vector<Layer> Steak() {
  // A grilled steak beside a baked potato on a plate, seen from a little above.
  const auto plate = [](P p) { return icons::Ellipse(p, {0.5f, 0.36f}, {0.46f, 0.2f}); };
  const auto steak = [](P p) { return icons::Ellipse(p, {0.42f, 0.44f}, {0.28f, 0.17f}); };
  const auto potato = [](P p) { return icons::Ellipse(p, {0.73f, 0.5f}, {0.15f, 0.13f}); };
  std::vector<Layer> layers = {{plate, kPlate}, {steak, kSteak}};
  layers.push_back({[](P p) {
                      return icons::Arc(p, {0.42f, 0.4f}, 0.21f, 1.9f, 2.9f) - 0.025f;
                    },
                    kFat});
  // Each sear mark leans right, 0.05 to either side of its x, as a stroke 0.036 thick.
  for (float x : {0.3f, 0.42f, 0.54f})
    layers.push_back({[x](P p) {
                        return icons::Segment(p, {x - 0.05f, 0.35f}, {x + 0.05f, 0.54f}) - 0.018f;
                      },
                      kSeared});
  // Painted after the steak and its marks, so the potato overlaps the steak's right end and stands
  // in front.
  layers.push_back({potato, kPotato});
  layers.push_back({[](P p) {
                      return icons::Box(p, {0.73f, 0.56f}, {0.05f, 0.035f}, 0.015f);
                    },
                    kButter});
  layers.push_back({[](P p) {
                      return icons::Ellipse(p, {0.66f, 0.47f}, {0.03f, 0.015f});
                    },
                    kBasil});
  return Outlined({plate, steak, potato}, std::move(layers));
}

std::vector<Layer> Trifle() {
  // Layers of sponge, jelly, custard and cream behind the glass of a footed bowl.
  const auto bowl = [](P p) { return icons::Box(p, {0.5f, 0.5f}, {0.32f, 0.24f}, 0.08f); };
  const auto stem = [](P p) { return icons::Box(p, {0.5f, 0.2f}, {0.06f, 0.08f}, 0.02f); };
  const auto foot = [](P p) { return icons::Ellipse(p, {0.5f, 0.11f}, {0.22f, 0.05f}); };
  const auto cream = [](P p) { return Dome(p, {0.5f, 0.7f}, {0.3f, 0.13f}); };
  const auto cherry = [](P p) { return icons::Circle(p, {0.5f, 0.87f}, 0.06f); };
  std::vector<Layer> layers = {{foot, kGlass}, {stem, kGlass}, {bowl, kGlass}};
  const struct {
    float y, half;
    Color c;
  } bands[] = {{0.36f, 0.06f, kSponge}, {0.49f, 0.045f, kJelly}, {0.62f, 0.06f, kCustard}};
  // By their half-heights the bands cover 0.30 to 0.42, 0.445 to 0.535 and 0.56 to 0.68, so 0.025
  // of glass shows between neighbours. They are narrower than the bowl, 0.27 against 0.32, which
  // leaves glass at the sides as well. Each closure copies its band, `bands` being local.
  for (const auto& b : bands)
    layers.push_back({[b](P p) {
                        return icons::Box(p, {0.5f, b.y}, {0.27f, b.half}, 0.03f);
                      },
                      b.c});
  // The cream rises from 0.70 to 0.83 and the cherry starts at 0.81, so the cherry must follow it
  // to sit on top.
  layers.push_back({cream, kCream});
  layers.push_back({cherry, kJelly});
  layers.push_back({[](P p) {
                      return icons::Box(p, {0.3f, 0.5f}, {0.025f, 0.16f}, 0.02f);
                    },
                    kWhite});
  return Outlined({foot, stem, bowl, cream, cherry}, std::move(layers));
}

std::vector<Layer> Covered() {
  const auto plate = [](P p) { return icons::Ellipse(p, {0.5f, 0.24f}, {0.45f, 0.08f}); };
  const auto cover = [](P p) { return Dome(p, {0.5f, 0.27f}, {0.36f, 0.36f}); };
  const auto knob = [](P p) { return icons::Circle(p, {0.5f, 0.67f}, 0.055f); };
  // The knob reaches down to 0.615, inside the cover's top at 0.63, and is painted over it so that
  // the two join without a gap.
  return Outlined({plate, cover, knob},
                  {{plate, kPlate},
                   {cover, kSilver},
                   {knob, kSilver},
                   {[](P p) {
                      return icons::Arc(p, {0.5f, 0.27f}, 0.27f, 1.75f, 2.6f) - 0.03f;
                    },
                    kWhite}});
}

}  // namespace

// The tag goes in as it stands, spaces included: "King Deal" gives "icon.dish.King Deal".
// RegisterDishIcons relies on cutting this same prefix off again.
std::string DishIconName(std::string_view tag) {
  return std::string(kDishIconPrefix) + std::string(tag);
}

// Tags match exactly, case included. The covered plate is asked for by its full icon name, not by
// a tag, so "covered" alone gives null.
std::shared_ptr<engine::Texture> MakeDishIcon(std::string_view tag) {
  std::vector<Layer> layers;
  if (tag == "Burger") layers = Burger();
  if (tag == "King Deal") layers = KingDeal();
  if (tag == "Pizza") layers = Pizza();
  if (tag == "Lasagna") layers = Lasagna();
  if (tag == "Fish") layers = Fish();
  if (tag == "Steak") layers = Steak();
  if (tag == "Trifle") layers = Trifle();
  // Every recipe returns at least its rim layer, so an empty list means that no tag matched.
  if (!layers.empty()) return icons::Paint(DishIconName(tag), layers);
  if (tag == kCoveredDishIcon) return icons::Paint(kCoveredDishIcon, Covered());
  return nullptr;
}

void RegisterDishIcons() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (std::string_view tag : kDishTextureNames) out.push_back(DishIconName(tag));
    out.emplace_back(kCoveredDishIcon);
    return out;
  }();
  icons::RegisterPainted(names, [](std::string_view name) {
    // "icon.dish.Pizza" loses its ten-character prefix and becomes "Pizza". The covered plate's
    // name is passed whole, because cut down to "covered" it would match nothing in MakeDishIcon.
    return MakeDishIcon(name == kCoveredDishIcon ? name : name.substr(kDishIconPrefix.size()));
  });
}

std::string DishIconFor(std::string_view tag, std::string_view owner) {
  // Registering first means that the name returned below is already known to the library,
  // whichever caller comes first.
  RegisterDishIcons();
  // The list alone decides here, so a tag added to kDishTextureNames also needs its branch in
  // MakeDishIcon.
  if (std::find(kDishTextureNames.begin(), kDishTextureNames.end(), tag) != kDishTextureNames.end())
    return DishIconName(tag);
  // The warning is logged on each call with such a tag, not once per tag.
  engine::Log::Warning(
      "{}: the dish \"{}\" has no picture (the pictures are of {}); it shows a "
      "covered plate",
      owner, tag, fmt::join(kDishTextureNames, ", "));
  return kCoveredDishIcon;
}

}  // namespace game
