/*
 * Decides whether a character fills exactly one terminal cell: fast answers for controls, ASCII
 * and values past U+10FFFF, then a binary search of a sorted table of ranges that do not. GlyphOf
 * turns every misfit into the marked placeholder.
 */
#include "platform/cell_width.h"

#include <algorithm>
#include <iterator>

#include "platform/utf8.h"

namespace platform {
namespace {

struct Range {
  char32_t First;
  char32_t Last;
};

// Sorted, not overlapping.
constexpr Range kNotOneCell[] = {
#include "platform/cell_width_ranges.inc"
};

}  // namespace

bool TakesOneCell(char32_t ch) {
  if (IsControl(ch)) return false;
  if (ch < 0x7F) return true;
  if (ch > 0x10FFFF) return false;
  const Range* end = std::end(kNotOneCell);
  // The first range that ends at or after Ch.
  const Range* r = std::lower_bound(std::begin(kNotOneCell), end, ch,
                                    [](const Range& range, char32_t c) { return range.Last < c; });
  // Ch takes one cell when every range ends before it, or when it lies in the gap before the first
  // range that reaches it.
  return r == end || ch < r->First;
}

Glyph GlyphOf(char32_t ch) {
  if (TakesOneCell(ch)) return Glyph{ch, false};
  return Glyph{kPlaceholder, true};
}

}  // namespace platform
