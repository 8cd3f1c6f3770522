/*
 * Paints the game's small pixel textures in code: dish pictures, smoke, and the surfaces of
 * streets and rooms. Most functions make a Painter on a solid background, lay shapes over one
 * another so that the later call wins, and take the texture out with Done; a few plain patterns
 * come straight from Texture's own makers. MakeGameTexture picks the function by name, trying the
 * dish tags first, and RegisterGameTextures runs it over the three name lists to fill the library.
 * Each call paints a new texture; nothing is cached here.
 */
#include "game/world/DishTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "platform/engine/content/Prefab.h"
#include "platform/engine/core/Color.h"
#include "platform/engine/core/Color32.h"
#include "platform/engine/render/Texture.h"

namespace game {

namespace {

using engine::Color;
using engine::Texture;

// The warm palette the models share.
constexpr Color kCream = Color::Hex(0xfff1d6);
constexpr Color kTomato = Color::Hex(0xe8553d);
constexpr Color kOrange = Color::Hex(0xf29a38);
constexpr Color kMustard = Color::Hex(0xf6c944);
constexpr Color kBun = Color::Hex(0xe0a050);
constexpr Color kBunDark = Color::Hex(0xc98236);
constexpr Color kLettuce = Color::Hex(0x7cc456);
constexpr Color kPatty = Color::Hex(0x7a4426);
constexpr Color kCheese = Color::Hex(0xffd34d);
constexpr Color kCrust = Color::Hex(0xd88b3c);
constexpr Color kPepperoni = Color::Hex(0xc23a2b);
constexpr Color kTeal = Color::Hex(0x45b3a8);
constexpr Color kSea = Color::Hex(0x4a9fd8);
constexpr Color kSeaLight = Color::Hex(0x8cc8ee);
constexpr Color kPlum = Color::Hex(0xa8577e);
constexpr Color kBrown = Color::Hex(0x5a3a22);
constexpr Color kSteak = Color::Hex(0x8a4a2a);
constexpr Color kSeared = Color::Hex(0x5e2f1a);
constexpr Color kPotato = Color::Hex(0xe9c37a);
constexpr Color kCustard = Color::Hex(0xffe08a);
constexpr Color kSponge = Color::Hex(0xf2c27a);
constexpr Color kBerry = Color::Hex(0xd8344a);
constexpr Color kGlass = Color::Hex(0xcfeaf2);

// Draws into a texture in texel coordinates, y up (row 0 is the bottom, as the texture keeps it).
class Painter {
 public:
  // One `size` serves for both sides, so the canvas is square; size() and Border count on that.
  Painter(std::string name, int size, Color background)
      : t_(Texture::Solid(std::move(name), background, size, size)) {}

  int size() const { return t_->width; }
  // Texels off the canvas are dropped, which lets the other shapes run over the edge; Brick uses
  // this for its cut bricks.
  void Dot(int x, int y, Color c) {
    if (x >= 0 && y >= 0 && x < t_->width && y < t_->height)
      t_->SetPixel(x, y, engine::Color32::From(c));
  }
  struct Point {
    int x, y;
  };
  void Dots(std::initializer_list<Point> points, Color c) {
    for (Point q : points) Dot(q.x, q.y, c);
  }
  // Both corners are included: Rect(0, 0, 31, 1) fills two rows of 32. Corners given the wrong way
  // round draw nothing.
  void Rect(int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Dot(x, y, c);
  }
  // Texels whose centres lie inside the ellipse.
  void Ellipse(float cx, float cy, float rx, float ry, Color c) {
    for (int y = 0; y < t_->height; ++y)
      for (int x = 0; x < t_->width; ++x) {
        // Texel x covers x to x + 1, so its centre is at x + 0.5, and a centre of 16 is the exact
        // middle of 32 texels. Shapes centred on whole numbers therefore come out an even number
        // of texels wide. The radii must not be zero.
        const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
        const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
        if (dx * dx + dy * dy <= 1) Dot(x, y, c);
      }
  }
  void Disc(float cx, float cy, float r, Color c) { Ellipse(cx, cy, r, r, c); }
  // A frame of `width` texels around the edge, so neighbouring tiles read apart.
  void Border(int width, Color c) {
    // For width 2 on 32 texels this fills rows and columns 0 to 1 and 30 to 31.
    const int n = size() - 1;
    Rect(0, 0, n, width - 1, c);
    Rect(0, n - width + 1, n, n, c);
    Rect(0, 0, width - 1, n, c);
    Rect(n - width + 1, 0, n, n, c);
  }
  // A light texel now and then, from a fixed sequence, so large surfaces are not dead flat.
  void Speckle(Color c, int every, uint32_t seed) {
    // The sequence steps once per texel, painted or not, so the pattern depends only on size, seed
    // and `every`. The top eight bits are used because the low bits of such a generator repeat
    // after few steps. With `every` 5, 52 of the 256 values divide evenly, about one texel in
    // five; zero would divide by zero. It covers the whole canvas, so details that must stay clear
    // are painted afterwards.
    uint32_t s = seed;
    for (int y = 0; y < t_->height; ++y)
      for (int x = 0; x < t_->width; ++x) {
        s = s * 1664525u + 1013904223u;
        if ((s >> 24) % static_cast<uint32_t>(every) == 0) Dot(x, y, c);
      }
  }
  // Moves the texture out and leaves the painter empty, so this has to be the last call on it.
  std::shared_ptr<Texture> Done() { return std::move(t_); }

 private:
  std::shared_ptr<Texture> t_;
};

// ------------------------------------------------------------------ dish pictures

std::shared_ptr<Texture> BurgerPicture() {
  Painter p("Burger", 32, kOrange);
  p.Border(2, kMustard);
  p.Ellipse(16, 20, 11, 6, kBun);                            // top bun
  p.Dots({{12, 23}, {16, 24}, {20, 23}, {14, 21}}, kCream);  // sesame
  p.Rect(5, 14, 26, 15, kLettuce);                           // lettuce
  // Takes over the lettuce's upper row except at x 5 and 26, where the leaf still peeps out.
  p.Rect(6, 15, 25, 15, kCheese);                            // cheese over it
  p.Rect(6, 11, 25, 13, kPatty);                             // patty
  p.Ellipse(16, 9, 10, 3, kBunDark);                         // bottom bun
  return p.Done();
}

std::shared_ptr<Texture> KingDealPicture() {
  Painter p("King Deal", 32, kTomato);
  p.Border(2, kCheese);
  // A crown over a box of fries.
  p.Rect(7, 21, 24, 24, kCheese);
  // The three points stand at x 7, 15 and 23, each three texels wide with a single tip over its
  // middle.
  for (int k = 0; k < 3; ++k) {
    const int x = 7 + k * 8;
    p.Rect(x, 25, x + 2, 27, kCheese);
    p.Dot(x + 1, 28, kCheese);
  }
  p.Dots({{11, 22}, {21, 22}}, kTomato);
  p.Dot(16, 22, kSea);
  // Two-texel fries with one-texel gaps, from x 9 to 22. Their lowest row, 12, disappears under
  // the box painted next.
  for (int x = 9; x <= 22; x += 3) p.Rect(x, 12, x + 1, 18, kMustard);
  p.Rect(8, 5, 23, 12, kCream);
  p.Rect(8, 5, 23, 6, kPepperoni);
  return p.Done();
}

std::shared_ptr<Texture> PizzaPicture() {
  Painter p("Pizza", 32, kTeal);
  p.Border(2, kCream);
  p.Disc(16, 16, 12, kCrust);
  p.Disc(16, 16, 10, kCheese);
  const float dots[][2] = {{11, 20}, {19, 21}, {15, 15}, {21, 13}, {10, 12}, {16, 9}, {22, 18}};
  // Radius 1.6 just lets in texels 1.5 by 0.5 from the centre (2.5 against 2.56), so each slice is
  // a 4 by 4 blot without its corners. At 1.5 only a 2 by 2 block would be left.
  for (const auto& d : dots) p.Disc(d[0], d[1], 1.6f, kPepperoni);
  p.Dots({{13, 18}, {18, 11}, {20, 16}}, kLettuce);  // basil
  return p.Done();
}

std::shared_ptr<Texture> LasagnaPicture() {
  Painter p("Lasagna", 32, kPlum);
  p.Border(2, kMustard);
  // Layers in a dish: pasta, sauce and cheese, baked brown on top.
  p.Rect(5, 6, 26, 7, kBrown);
  const Color layers[] = {kMustard, kTomato, kCream, kMustard, kTomato, kCheese};
  // Six layers of two rows each, filling 8 to 19; the crust carries on at row 20. They are a texel
  // narrower than the dish at each side.
  for (int k = 0; k < 6; ++k) p.Rect(6, 8 + k * 2, 25, 9 + k * 2, layers[k]);
  p.Rect(6, 20, 25, 21, kCrust);
  p.Dots({{9, 21}, {15, 20}, {21, 21}}, kBunDark);
  p.Dots({{12, 22}, {19, 22}}, kLettuce);
  return p.Done();
}

std::shared_ptr<Texture> FishPicture() {
  Painter p("Fish", 32, kSea);
  p.Border(2, kSeaLight);
  for (int x = 4; x < 28; x += 6) p.Dots({{x, 6}, {x + 3, 26}}, kSeaLight);         // bubbles
  p.Ellipse(14, 16, 9, 5.5f, kOrange);                                              // body
  // The tail widens a row up and down per column: rows 15 to 16 at x 22, rows 10 to 21 at x 27.
  for (int k = 0; k < 6; ++k) p.Rect(22 + k, 16 - k - 1, 22 + k, 16 + k, kOrange);  // tail
  p.Rect(13, 12, 14, 20, kMustard);                                                 // a stripe
  p.Disc(9, 18, 1.5f, kCream);                                                      // eye
  p.Dot(9, 18, kBrown);
  return p.Done();
}

std::shared_ptr<Texture> SteakPicture() {
  Painter p("Steak", 32, kLettuce);
  p.Border(2, kCream);
  p.Ellipse(16, 12, 13, 5, kCream);  // plate
  p.Ellipse(13, 16, 8, 5, kSteak);
  // Three 2 by 2 blocks stepping up to the right, from (8, 15) to (16, 17).
  for (int k = 0; k < 3; ++k) p.Rect(8 + k * 4, 15 + k, 9 + k * 4, 16 + k, kSeared);  // grill marks
  p.Ellipse(13, 20, 6, 1, kCream);  // the fat along its top
  p.Disc(23, 15, 4, kPotato);
  p.Dots({{22, 17}, {24, 16}}, kCream);  // butter
  return p.Done();
}

std::shared_ptr<Texture> TriflePicture() {
  Painter p("Trifle", 32, kSea);
  p.Border(2, kCream);
  // Layers behind the glass: sponge, berries, custard and cream, a cherry on top.
  p.Rect(7, 5, 24, 24, kGlass);
  const Color layers[] = {kSponge, kBerry, kCustard, kCream};
  // Bands of four rows from 6 to 21, inset by one texel so that the glass shows at the sides and
  // below. The cream ellipse then covers the top of the last band.
  for (int k = 0; k < 4; ++k) p.Rect(8, 6 + k * 4, 23, 9 + k * 4, layers[k]);
  p.Ellipse(16, 23, 8, 2, kCream);
  p.Disc(16, 26, 1.8f, kBerry);
  p.Rect(10, 4, 21, 4, kBrown);  // the foot of the bowl
  return p.Done();
}

// ------------------------------------------------------------------ smoke

std::shared_ptr<Texture> SmokeTexture(std::string name, Color base, Color light) {
  Painter p(std::move(name), 16, base);
  p.Disc(5, 10, 3.5f, light);
  p.Disc(11, 6, 3, light);
  // Comes after the discs, so the in-between shade breaks up both the puffs and the background.
  p.Speckle(Color::Lerp(base, light, 0.5f), 7, 11);
  return p.Done();
}

// ------------------------------------------------------------------ surfaces

std::shared_ptr<Texture> Road() {
  // Stretched along a road stretch: u runs along the road, v across it.
  Painter p("road", 32, Color::Hex(0x5b5a60));
  p.Speckle(Color::Hex(0x6a696f), 5, 3);
  p.Rect(0, 0, 31, 1, Color::Hex(0xe9e2d0));
  p.Rect(0, 30, 31, 31, Color::Hex(0xe9e2d0));
  // Dashes of five texels every eight, the last at x 25 to 29. The gap of three then runs over the
  // edge (30, 31 and 0), so the dashes stay even where the texture repeats.
  for (int x = 1; x < 32; x += 8) p.Rect(x, 15, x + 4, 16, kMustard);
  return p.Done();
}

std::shared_ptr<Texture> Crossing() {
  Painter p("crossing", 32, Color::Hex(0x5b5a60));
  p.Speckle(Color::Hex(0x6a696f), 5, 5);
  // Six bars, three texels wide, with gaps of two, drawn along both edges; rows 5 to 26 between
  // them stay bare.
  for (int x = 3; x < 29; x += 5) {
    p.Rect(x, 1, x + 2, 4, Color::Hex(0xf2ede0));
    p.Rect(x, 27, x + 2, 30, Color::Hex(0xf2ede0));
  }
  return p.Done();
}

std::shared_ptr<Texture> Pavement() {
  auto t = Texture::Checker("pavement", 16, 16, 4, Color::Hex(0xd9cbb8), Color::Hex(0xcdbda8));
  return t;
}

std::shared_ptr<Texture> Grass() {
  Painter p("grass", 16, Color::Hex(0x8fc95a));
  p.Speckle(Color::Hex(0xa5d86c), 4, 7);
  p.Speckle(Color::Hex(0x79b24a), 6, 9);
  return p.Done();
}

std::shared_ptr<Texture> Brick() {
  // Eight courses, every other one shifted by half a brick, in two reds.
  Painter p("brick", 32, Color::Hex(0xf3e3cf));  // mortar
  for (int row = 0; row < 8; ++row) {
    const int shift = row % 2 ? 4 : 0;
    // Starting at -1 gives the shifted rows their left-hand brick: it spans x -3 to 3 and is
    // clipped to 0 to 3. The one at the right end spans 29 to 35 and is clipped to 29 to 31, so
    // the two halves meet when the wall repeats. In unshifted rows this extra brick falls wholly
    // off the canvas.
    for (int col = -1; col < 4; ++col) {
      const int x = col * 8 + shift;
      const Color c = (row + col) % 3 == 0 ? kCrust : Color::Hex(0xcf6f45);
      // Seven by three texels in an eight by four cell, which leaves a one-texel line of mortar.
      p.Rect(x + 1, row * 4 + 1, x + 7, row * 4 + 3, c);
    }
  }
  return p.Done();
}

std::shared_ptr<Texture> Plaster() {
  Painter p("plaster", 16, Color::Hex(0xfbe6c4));
  p.Speckle(Color::Hex(0xf2d9b0), 5, 13);
  return p.Done();
}

std::shared_ptr<Texture> RoofTiles() {
  Painter p("roof_tiles", 16, Color::Hex(0xd2583c));
  for (int y = 3; y < 16; y += 4) p.Rect(0, y, 15, y, Color::Hex(0xa8412d));
  // Highlights start at x 0 in the first and third courses and at x 2 in the others, so
  // neighbouring courses are staggered. Each sits one row above its course's lowest, clear of the
  // dark line at the top.
  for (int y = 0; y < 16; y += 4)
    for (int x = (y / 4) % 2 * 2; x < 16; x += 4) p.Dot(x, y + 1, Color::Hex(0xe8745a));
  return p.Done();
}

std::shared_ptr<Texture> Wood() {
  return Texture::Stripes("wood", 16, 16, 2, Color::Hex(0xc58b52), Color::Hex(0xb47944), false);
}

std::shared_ptr<Texture> Bark() {
  return Texture::Stripes("bark", 8, 8, 2, Color::Hex(0x8d5a3b), Color::Hex(0x7a4b30), true);
}

std::shared_ptr<Texture> Leaves() {
  Painter p("leaves", 16, Color::Hex(0x4caf6a));
  p.Speckle(Color::Hex(0x67c27e), 4, 17);
  p.Speckle(Color::Hex(0x3d9459), 6, 19);
  return p.Done();
}

std::shared_ptr<Texture> Awning() {
  return Texture::Stripes("awning", 16, 16, 2, kTomato, kCream, true);
}

std::shared_ptr<Texture> FloorTiles() {
  return Texture::Checker("floor_tiles", 32, 32, 4, Color::Hex(0xfff4e0), Color::Hex(0x9fd3c7));
}

std::shared_ptr<Texture> ClockFace() {
  Painter p("clock_face", 32, kCream);
  // Twelve marks on a ring; the hands are parts of their own.
  for (int k = 0; k < 12; ++k) {
    // Sine goes to x and cosine to y, so mark 0 is at the top and the marks run clockwise: k = 3
    // lands at (27.5, 16). Every third mark is larger and set a little further in.
    const float a = static_cast<float>(k) * 3.14159265f / 6;
    const float r = k % 3 == 0 ? 11.5f : 12.5f;
    p.Disc(16 + r * std::sin(a), 16 + r * std::cos(a), k % 3 == 0 ? 1.6f : 0.9f, kBrown);
  }
  p.Disc(16, 16, 1.5f, kTomato);
  return p.Done();
}

std::shared_ptr<Texture> Window() {
  Painter p("window", 16, Color::Hex(0x8cc8ee));
  p.Border(1, kCream);
  p.Rect(7, 0, 8, 15, kCream);
  p.Rect(0, 7, 15, 8, kCream);
  p.Dots({{3, 12}, {4, 11}, {11, 4}}, Color::white());  // glint
  return p.Done();
}

}  // namespace

std::shared_ptr<engine::Texture> MakeDishTexture(std::string_view tag) {
  if (tag == "Burger") return BurgerPicture();
  if (tag == "King Deal") return KingDealPicture();
  if (tag == "Pizza") return PizzaPicture();
  if (tag == "Lasagna") return LasagnaPicture();
  if (tag == "Fish") return FishPicture();
  if (tag == "Steak") return SteakPicture();
  if (tag == "Trifle") return TriflePicture();
  return nullptr;
}

// Null for an unknown name. The branch's texture should carry the name it is asked for by, since
// Register is handed only the texture.
std::shared_ptr<engine::Texture> MakeGameTexture(std::string_view name) {
  if (auto dish = MakeDishTexture(name)) return dish;
  if (name == "exhaust_smoke")
    return SmokeTexture("exhaust_smoke", Color::Hex(0xe6e1da), Color::Hex(0xfaf8f4));
  if (name == "smoke_dark")
    return SmokeTexture("smoke_dark", Color::Hex(0x8f8a86), Color::Hex(0xb3aea9));
  if (name == "road") return Road();
  if (name == "crossing") return Crossing();
  if (name == "pavement") return Pavement();
  if (name == "grass") return Grass();
  if (name == "brick") return Brick();
  if (name == "plaster") return Plaster();
  if (name == "roof_tiles") return RoofTiles();
  if (name == "wood") return Wood();
  if (name == "bark") return Bark();
  if (name == "leaves") return Leaves();
  if (name == "awning") return Awning();
  if (name == "floor_tiles") return FloorTiles();
  if (name == "clock_face") return ClockFace();
  if (name == "window") return Window();
  return nullptr;
}

void RegisterGameTextures() {
  // The explicit span type lets lists of different lengths stand in one loop. Every name in them
  // needs a branch in MakeGameTexture, or null would be passed to Register.
  for (auto names : {std::span<const std::string_view>(kDishTextureNames),
                     std::span<const std::string_view>(kSmokeTextureNames),
                     std::span<const std::string_view>(kSurfaceTextureNames)})
    for (std::string_view name : names) engine::TextureLibrary::Register(MakeGameTexture(name));
}

}  // namespace game
