// CaptureBlock and PlaceBlock with arbitrary rectangles, slots, table sizes and block headers,
// checked against a pixel-by-pixel model. An error is a fine outcome when the model expects
// one; a crash, a sanitizer report, a byte touched outside the block, or a different result
// is a finding.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "errors/error.h"
#include "screen/blocks.h"
#include "screen/canvas.h"

namespace {

using zarn::CanvasMode;
using zarn::CombiningRule;
using zarn::ScreenCanvas;
using zarn::ZarnError;

constexpr std::size_t kMaxTableBytes = 7200;  // a little more than the big icon table
constexpr int kMaxOperations = 12;

// Aborting makes libFuzzer stop and keep the input that led here. Because this never returns, the
// checks after a call to it can rely on the condition having held.
[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "blocks_fuzzer: %s\n", what);
  std::abort();
}

// A xorshift generator, repeatable from its seed. The state is forced odd because xorshift never
// leaves zero, while seed 0 itself is reserved for an all-zero fill. With a count of zero the
// pointer is not touched, so it may be null.
void FillPattern(std::uint8_t* bytes, std::size_t count, std::uint32_t seed) {
  std::uint32_t state = seed | 1u;
  for (std::size_t i = 0; i < count; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    bytes[i] = seed == 0 ? 0 : static_cast<std::uint8_t>(state);
  }
}

// Pixels off the screen read as dark, which is what a capture reaching past an edge is expected to
// store. The leftmost pixel is the highest bit: x 10 is byte 1, bit 5.
bool ModelPixel(const ScreenCanvas& canvas, std::int64_t x, std::int64_t y) {
  if (x < 0 || x >= zarn::kScreenWidthPx || y < 0 || y >= zarn::kScreenHeightPx) {
    return false;
  }
  const std::uint8_t byte = canvas.image[zarn::RowOffsetBytes(static_cast<int>(y)) + x / 8];
  return ((byte >> (7 - x % 8)) & 1) != 0;
}

// Has no bounds check: Place calls it only once the whole block is known to lie on the screen.
void ModelSetPixel(ScreenCanvas& canvas, std::int64_t x, std::int64_t y, bool lit) {
  std::uint8_t& byte = canvas.image[zarn::RowOffsetBytes(static_cast<int>(y)) + x / 8];
  const auto bit = static_cast<std::uint8_t>(0x80u >> (x % 8));
  byte = static_cast<std::uint8_t>(lit ? (byte | bit) : (byte & ~bit));
}

// Block headers hold their words low byte first: 0x40, 0x01 reads as 320.
std::uint16_t Word(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

// The slot's byte offset, or -1 when the slot lies outside the table.
std::int64_t SlotOffset(std::size_t tableBytes, std::int32_t slot) {
  // Slots count 16-bit words, so slot 146 is byte 292. Widening first keeps large slots from
  // overflowing. An offset equal to the table size is let through, and the callers then find no
  // room there.
  const std::int64_t offset = 2 * static_cast<std::int64_t>(slot);
  return offset < 0 || offset > static_cast<std::int64_t>(tableBytes) ? -1 : offset;
}

// One choice stays near the screen so that many rectangles touch it or cross an edge; the other
// covers the full 16-bit range to exercise extreme arithmetic.
std::int16_t Coordinate(FuzzedDataProvider& input) {
  if (input.ConsumeBool()) {
    return input.ConsumeIntegralInRange<std::int16_t>(-20, 660);
  }
  return input.ConsumeIntegral<std::int16_t>();
}

// The narrow choice runs from three words before the table to three past its end, where the bounds
// decisions change.
std::int32_t Slot(FuzzedDataProvider& input, std::size_t tableBytes) {
  if (input.ConsumeBool()) {
    return input.ConsumeIntegralInRange<std::int32_t>(
        -3, static_cast<std::int32_t>(tableBytes / 2) + 3);
  }
  return input.ConsumeIntegral<std::int32_t>();
}

struct Table {
  std::unique_ptr<std::uint8_t[]> storage;  // exactly the table's size, so ASan sees overruns
  std::size_t size = 0;
  zarn::BlockTable span() { return {storage.get(), size}; }
};

// Predicts from the arguments alone whether the capture must fail, runs it, then compares the
// outcome, the canvas and each table byte with the prediction. The canvas must come out unchanged
// in either case.
void Capture(ScreenCanvas& canvas, Table& table, FuzzedDataProvider& input) {
  const std::int16_t x1 = Coordinate(input);
  const std::int16_t y1 = Coordinate(input);
  const std::int16_t x2 = Coordinate(input);
  const std::int16_t y2 = Coordinate(input);
  const std::int32_t slot = Slot(input, table.size);

  // The corners may come in any order and are inclusive, so equal corners make a block one pixel
  // wide. The 64-bit values hold even a span of 65,536.
  const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  const std::int64_t width = right - left + 1, height = bottom - top + 1;
  // Rows are padded to whole bytes: 65 pixels take 9 bytes, and two such rows with the 4-byte
  // header need 22.
  const std::int64_t rowBytes = (width + 7) / 8;
  const std::int64_t needed = 4 + rowBytes * height;
  const std::int64_t offset = SlotOffset(table.size, slot);
  // Lying off the screen is not among the reasons to fail. The offset test comes before the room
  // test because -1 would otherwise count as one extra byte of room.
  const bool shouldFail = canvas.mode != CanvasMode::Graphics || offset < 0 ||
                          static_cast<std::int64_t>(table.size) - offset < needed;

  const ScreenCanvas canvasBefore = canvas;
  const std::vector<std::uint8_t> before(table.storage.get(), table.storage.get() + table.size);
  bool failed = false;
  try {
    zarn::CaptureBlock(canvas, x1, y1, x2, y2, table.span(), slot);
  } catch (const ZarnError& error) {
    failed = true;
    // Only these two error numbers are accepted. An exception of another type is not caught here
    // and ends the run.
    if (error.number != zarn::ErrorNumber::IllegalFunctionCall &&
        error.number != zarn::ErrorNumber::SubscriptOutOfRange) {
      Finding("capture raised an unexpected error");
    }
  }
  if (std::memcmp(&canvasBefore.image, &canvas.image, sizeof canvas.image) != 0 ||
      canvasBefore.cursorRow != canvas.cursorRow ||
      canvasBefore.cursorColumn != canvas.cursorColumn) {
    Finding("capture changed the canvas");
  }
  if (failed != shouldFail) {
    Finding(failed ? "capture failed where the model succeeds"
                   : "capture succeeded where it must fail");
  }
  const std::uint8_t* after = table.storage.get();
  // A failed capture has to be all or nothing, so the real code must settle every bound before it
  // writes its first byte.
  if (failed) {
    if (!std::equal(before.begin(), before.end(), after)) {
      Finding("failed capture changed the table");
    }
    return;
  }
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(table.size); ++i) {
    if ((i < offset || i >= offset + needed) && after[i] != before[i]) {
      Finding("capture wrote outside its block");
    }
  }
  const std::uint8_t* block = after + offset;
  // The casts lose nothing for a successful capture: a side of 65,536 pixels needs at least 8,192
  // bytes, more than kMaxTableBytes.
  if (Word(block) != static_cast<std::uint16_t>(width) ||
      Word(block + 2) != static_cast<std::uint16_t>(height)) {
    Finding("capture wrote a wrong header");
  }
  for (std::int64_t r = 0; r < height; ++r) {
    for (std::int64_t k = 0; k < rowBytes; ++k) {
      std::uint8_t expected = 0;
      for (int j = 0; j < 8; ++j) {
        const std::int64_t column = 8 * k + j;
        // Columns past the width must be stored as 0 bits: at width 10, the second byte carries
        // columns 8 and 9 and six zeros.
        if (column < width && ModelPixel(canvas, left + column, top + r)) {
          expected = static_cast<std::uint8_t>(expected | (0x80u >> j));
        }
      }
      if (block[4 + r * rowBytes + k] != expected) {
        Finding("capture stored a wrong row byte");
      }
    }
  }
}

// Builds the expected picture pixel by pixel before the real call, so the model reads the canvas
// while it is still untouched. The table must stay unchanged whether or not the placement
// succeeds.
void Place(ScreenCanvas& canvas, Table& table, FuzzedDataProvider& input) {
  const std::int16_t x = Coordinate(input);
  const std::int16_t y = Coordinate(input);
  const std::int32_t slot = Slot(input, table.size);
  // A new combining rule needs a wider range here and its own case in the switch below, or the
  // model would not cover it.
  const auto rule = static_cast<CombiningRule>(input.ConsumeIntegralInRange<int>(0, 4));

  // Starts as a copy and is drawn on only when success is expected, so the single comparison at
  // the end also proves that a failed placement drew nothing.
  ScreenCanvas expected = canvas;
  bool shouldFail = canvas.mode != CanvasMode::Graphics;
  const std::int64_t offset = SlotOffset(table.size, slot);
  shouldFail = shouldFail || offset < 0;
  // For a bad slot the offset is -1 and this number is meaningless, but shouldFail is already set
  // by then.
  const std::int64_t room = static_cast<std::int64_t>(table.size) - offset;
  shouldFail = shouldFail || room < 4;
  if (!shouldFail) {
    // The header is trusted only as far as the table holds the rows it announces.
    const std::uint8_t* block = table.storage.get() + offset;
    const std::int64_t width = Word(block), height = Word(block + 2);
    const std::int64_t rowBytes = (width + 7) / 8;
    // Unlike a capture, a placement must fit on the screen entirely. A zero width or height needs
    // only the header and draws nothing, and with width 0 even x equal to kScreenWidthPx is
    // accepted.
    shouldFail = room < 4 + rowBytes * height || x < 0 || y < 0 ||
                 x + width - 1 >= zarn::kScreenWidthPx || y + height - 1 >= zarn::kScreenHeightPx;
    for (std::int64_t r = 0; !shouldFail && r < height; ++r) {
      for (std::int64_t c = 0; c < width; ++c) {
        const bool b = ((block[4 + r * rowBytes + c / 8] >> (7 - c % 8)) & 1) != 0;
        const bool s = ModelPixel(canvas, x + c, y + r);
        bool result = false;
        switch (rule) {
          case CombiningRule::Or: result = s || b; break;
          case CombiningRule::And: result = s && b; break;
          case CombiningRule::InvertedCopy: result = !b; break;
          case CombiningRule::Copy: result = b; break;
          case CombiningRule::Xor: result = s != b; break;
        }
        ModelSetPixel(expected, x + c, y + r, result);
      }
    }
  }

  const std::vector<std::uint8_t> before(table.storage.get(), table.storage.get() + table.size);
  bool failed = false;
  try {
    zarn::PlaceBlock(canvas, x, y, zarn::ConstBlockTable(table.storage.get(), table.size), slot,
                     rule);
  } catch (const ZarnError& error) {
    failed = true;
    if (error.number != zarn::ErrorNumber::IllegalFunctionCall &&
        error.number != zarn::ErrorNumber::SubscriptOutOfRange) {
      Finding("placement raised an unexpected error");
    }
  }
  if (!std::equal(before.begin(), before.end(), table.storage.get())) {
    Finding("placement changed the table");
  }
  if (failed != shouldFail) {
    Finding(failed ? "placement failed where the model succeeds"
                   : "placement succeeded where it must fail");
  }
  if (std::memcmp(&expected.image, &canvas.image, sizeof canvas.image) != 0 ||
      expected.cursorRow != canvas.cursorRow || expected.cursorColumn != canvas.cursorColumn) {
    Finding(failed ? "failed placement changed the canvas" : "placement drew a wrong picture");
  }
}

// A raw block header written into the table, so placements meet headers of every size.
void WriteHeader(Table& table, FuzzedDataProvider& input) {
  const std::int32_t slot = Slot(input, table.size);
  const std::int64_t offset = SlotOffset(table.size, slot);
  // Sizes up to 80 often fit the table and the screen; the full range announces rows that the
  // table cannot hold.
  const auto width = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint16_t>(0, 80)
                                         : input.ConsumeIntegral<std::uint16_t>();
  const auto height = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::uint16_t>(0, 80)
                                          : input.ConsumeIntegral<std::uint16_t>();
  const std::uint8_t header[4] = {
      static_cast<std::uint8_t>(width), static_cast<std::uint8_t>(width >> 8),
      static_cast<std::uint8_t>(height), static_cast<std::uint8_t>(height >> 8)};
  // Writes just the header bytes that fit, and none for a bad slot. In a 10-byte table slot 4 is
  // byte 8, so only the width is written.
  for (std::int64_t i = 0;
       offset >= 0 && i < 4 && offset + i < static_cast<std::int64_t>(table.size); ++i) {
    table.storage[offset + i] = header[i];
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  auto canvas = std::make_unique<ScreenCanvas>();
  // The remaining draws leave the canvas in its initial mode, so the mode check in both operations
  // is exercised as well.
  if (input.ConsumeProbability<float>() < 0.9f) {
    zarn::SelectGraphicsMode(*canvas);
  }
  FillPattern(canvas->image.data(), canvas->image.size(), input.ConsumeIntegral<std::uint32_t>());
  canvas->cursorRow = input.ConsumeIntegralInRange<std::int16_t>(1, 25);
  canvas->cursorColumn = input.ConsumeIntegralInRange<std::int16_t>(1, 80);

  Table table;
  table.size = input.ConsumeIntegralInRange<std::size_t>(0, kMaxTableBytes);
  // An empty table is sometimes no storage at all, sometimes a zero-length allocation.
  if (table.size > 0 || input.ConsumeBool()) {
    table.storage.reset(new std::uint8_t[table.size]);
  }
  FillPattern(table.storage.get(), table.size, input.ConsumeIntegral<std::uint32_t>());

  // The operations share one canvas and one table, so a placement can meet a block left by an
  // earlier capture or a header overwritten in between. The loop ends early once the input is used
  // up.
  for (int i = 0; i < kMaxOperations && input.remaining_bytes() > 0; ++i) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: Capture(*canvas, table, input); break;
      case 1: Place(*canvas, table, input); break;
      case 2: WriteHeader(table, input); break;
    }
  }
  return 0;
}
