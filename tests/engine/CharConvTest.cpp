/*
 * Holds detail::PortableFromChars and detail::PortableToChars to the behaviour of std::from_chars
 * and std::to_chars. Reading is compared call by call on one table of good, partial and bad texts.
 * Writing is checked by reading the text back as a float and by comparing its digits with those of
 * the standard shortest text.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/engine/core/CharConv.h"

namespace engine::testing {
namespace {

// The stand-ins must read every text as the standard library does: the same value, the same
// stopping place and the same error, the value untouched on an error.
TEST(CharConvTest, PortableFromCharsReadsAsTheStandardOne) {
  // The table leans on rules where from_chars differs from strtod: no leading blanks, no plus sign
  // and no hex prefix, so "0x1p3" reads as 0 and stops at the x. An exponent without digits is
  // left unread, so "1e+" gives 1 and stops after one character.
  const char* cases[] = {"0",
                         "-0",
                         "1.5",
                         "-2.25e3",
                         "1e-5",
                         ".5",
                         "5.",
                         "1e",
                         "1e+",
                         "1e+2x",
                         "  1",
                         "+1",
                         "0x1p3",
                         "inf",
                         "-Infinity",
                         "nan",
                         "nan(1)",
                         "nan(",
                         "",
                         "-",
                         ".",
                         "e5",
                         "1e999",
                         "-1e999",
                         "1e-999",
                         "12abc",
                         "0.1",
                         "3.4028234663852886e38",
                         "123456789012345678901234567890"};
  for (const char* c : cases) {
    const std::string_view text(c);
    // Both start at 42 so that a value written despite an error shows up: the standard call leaves
    // 42 there, and any other number in got fails the comparison.
    double want = 42, got = 42;
    const auto w = std::from_chars(text.data(), text.data() + text.size(), want);
    const auto g = detail::PortableFromChars(text.data(), text.data() + text.size(), got);
    EXPECT_EQ(static_cast<int>(g.ec), static_cast<int>(w.ec)) << '"' << c << '"';
    EXPECT_EQ(g.ptr - text.data(), w.ptr - text.data()) << '"' << c << '"';
    // NaN is unequal to itself, so it needs its own check.
    if (std::isnan(want)) {
      EXPECT_TRUE(std::isnan(got)) << c;
    } else {
      EXPECT_EQ(got, want) << '"' << c << '"';
      // -0.0 == 0.0 holds, so only the sign bit can tell "-0" from "0".
      EXPECT_EQ(std::signbit(got), std::signbit(want)) << c;
    }
  }
}

TEST(CharConvTest, PortableToCharsGivesTextThatReadsBackExactly) {
  // Includes both zeros, the smallest normal float, the largest one and 1e-45f, which rounds to
  // the smallest subnormal.
  const float cases[] = {0.0f,  -0.0f,           0.1f,          1.0f / 3, 100.0f,
                         1e20f, 1.17549435e-38f, 3.4028235e38f, -7.25f,   123456.789f,
                         1e-45f};
  for (float f : cases) {
    char text[64];
    const auto r = detail::PortableToChars(text, text + sizeof text, f);
    ASSERT_EQ(r.ec, std::errc()) << f;
    float back = 0;
    // No terminator is relied on: the text ends at r.ptr, and the string supplies the zero that
    // strtof needs.
    const std::string s(text, r.ptr);
    back = std::strtof(s.c_str(), nullptr);
    EXPECT_EQ(back, f) << s;
    EXPECT_EQ(std::signbit(back), std::signbit(f)) << s;
    // As short as the standard one's shortest text, in significant digits.
    char want[64];
    const auto w = std::to_chars(want, want + sizeof want, f);
    // Reading as double exposes surplus digits: "0.1" and "0.100000001" are the same float but
    // different doubles. Notation may still differ, as 1e+20 and 100000000000000000000 are equal.
    double fromWant = 0, fromGot = 0;
    std::from_chars(want, w.ptr, fromWant);
    std::from_chars(text, r.ptr, fromGot);
    EXPECT_EQ(fromGot, fromWant) << s << " vs " << std::string(want, w.ptr);
  }
  // Three characters cannot hold 0.125, so the writer must report the lack of room.
  char tiny[3];
  EXPECT_EQ(detail::PortableToChars(tiny, tiny + sizeof tiny, 0.125f).ec,
            std::errc::value_too_large);
}

}  // namespace
}  // namespace engine::testing
