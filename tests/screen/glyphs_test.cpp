/*
 * Checks the glyph table in both directions, from code to pattern and back, over codes 32 to 126
 * and at samples outside that range.
 */
#include "screen/glyphs.h"

#include <gtest/gtest.h>

#include <set>

namespace zarn {
namespace {

bool IsBlank(const Glyph& glyph) {
  for (std::uint8_t row : glyph) {
    if (row != 0) {
      return false;
    }
  }
  return true;
}

TEST(Glyphs, PrintableCodesHaveDistinctGlyphsAndOnlyTheSpaceIsBlank) {
  std::set<Glyph> seen;
  for (int code = 32; code <= 126; ++code) {
    const Glyph& glyph = GlyphFor(static_cast<std::uint8_t>(code));
    EXPECT_EQ(IsBlank(glyph), code == ' ') << "code " << code;
    // insert reports false for a pattern already in the set. A repeat would also leave
    // CodeForGlyph unable to tell two codes apart.
    EXPECT_TRUE(seen.insert(glyph).second) << "code " << code << " repeats a glyph";
  }
  EXPECT_EQ(seen.size(), 95u);
}

TEST(Glyphs, CodeForGlyphNamesEveryPrintableGlyph) {
  for (int code = 32; code <= 126; ++code) {
    const auto found = CodeForGlyph(GlyphFor(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(found.has_value()) << "code " << code;
    EXPECT_EQ(*found, code);
  }
}

TEST(Glyphs, PatternsThatAreNoGlyphAreNotNamed) {
  Glyph full;
  full.fill(0xFF);
  EXPECT_FALSE(CodeForGlyph(full).has_value());
  Glyph oneDot{};
  // A single lit pixel in the bottom right corner, close to the blank glyph but not equal to it.
  oneDot[7] = 0x01;
  EXPECT_FALSE(CodeForGlyph(oneDot).has_value());
}

TEST(Glyphs, CodesOutsidePrintableRangeDrawBlank) {
  for (int code : {0, 7, 31, 127, 128, 255}) {
    EXPECT_TRUE(IsBlank(GlyphFor(static_cast<std::uint8_t>(code)))) << "code " << code;
  }
}

}  // namespace
}  // namespace zarn
