// Graphic blocks: rectangles of the canvas captured into a word table and placed back.
#pragma once

#include <cstdint>
#include <span>

#include "errors/error.h"
#include "screen/canvas.h"

namespace zarn {

// A table of 16-bit words seen as its bytes (little-endian words); the caller owns the storage.
// An empty span is a table without storage.
using BlockTable = std::span<std::uint8_t>;
using ConstBlockTable = std::span<const std::uint8_t>;

enum class CombiningRule : std::uint8_t { Or = 0, And = 1, InvertedCopy = 2, Copy = 3, Xor = 4 };

// Corners in pixels, in either order, both inclusive; slot is a word position in the table.
// Pixels off the screen are captured as unlit. A block stores its width in pixels, its height
// in rows, then each row in whole bytes.
void CaptureBlock(const ScreenCanvas& canvas, std::int16_t x1Px, std::int16_t y1, std::int16_t x2Px,
                  std::int16_t y2, BlockTable table, std::int32_t slot,
                  const CallSite& site = CallSite::current());

// The block's top left corner at pixel xPx of row y; the whole block must lie on the screen.
void PlaceBlock(ScreenCanvas& canvas, std::int16_t xPx, std::int16_t y, ConstBlockTable table,
                std::int32_t slot, CombiningRule rule, const CallSite& site = CallSite::current());

}  // namespace zarn
