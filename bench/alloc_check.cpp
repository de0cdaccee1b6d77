// Shows that the per-block and per-pixel paths allocate nothing: 1,000 captures and placements
// of each of the conversion's shapes, and LoadBitmap's row loop (what a load of many rows
// allocates beyond a load of none: the open's read window is allowed, a row is not). Prints
// the counts and fails when any is above zero.
#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "alloc_counter.h"
#include "bench_files.h"
#include "conversion/bitmap_loader.h"
#include "fileio/byte_file.h"
#include "fontfile/icon_tables.h"
#include "screen/blocks.h"
#include "screen/canvas.h"
#include "screen/screen.h"
#include "silent_console.h"

namespace zarn::bench {

namespace {

constexpr int kRepeats = 1000;

// Expect adds one for each measured path that allocated, and main turns a nonzero total into exit
// status 1, so one run reports all the paths instead of stopping at the first.
int failures = 0;

void Expect(const std::string& what, std::uint64_t allocations) {
  std::printf("%-58s %6llu allocations\n", what.c_str(),
              static_cast<unsigned long long>(allocations));
  if (allocations != 0) {
    ++failures;
  }
}

// The counter is process-wide and is not reset, so the result is the difference between two reads.
// Whatever the process allocates between them is charged to work, so setup belongs outside the
// callable.
template <typename Work>
std::uint64_t CountAllocations(Work work) {
  const std::uint64_t before = AllocationCount();
  work();
  return AllocationCount() - before;
}

void CheckBlocks() {
  ScreenCanvas canvas;
  SelectGraphicsMode(canvas);
  for (std::size_t i = 0; i < canvas.image.size(); ++i) {
    canvas.image[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }
  // Each placement below reads the block that the capture just before it left at slot 0, so the
  // capture has to come first.
  BigIconTable table{};
  for (const std::int16_t height : {1, 36, 72}) {
    // x 0 starts on a byte boundary, while x 100 is 12 bytes and 4 bits in, so both the aligned
    // and the shifted copy are measured.
    for (const std::int16_t left : {0, 100}) {
      const std::string shape = "64x" + std::to_string(height) + " at x " + std::to_string(left);
      // Building the label may allocate too, but one argument's evaluation is not interleaved with
      // another's, so the label stays out of the count.
      Expect(std::to_string(kRepeats) + " x CaptureBlock " + shape, CountAllocations([&] {
               for (int i = 0; i < kRepeats; ++i) {
                 CaptureBlock(canvas, left, 0, static_cast<std::int16_t>(left + 63),
                              static_cast<std::int16_t>(height - 1), table, 0);
               }
             }));
      Expect(std::to_string(kRepeats) + " x PlaceBlock " + shape, CountAllocations([&] {
               for (int i = 0; i < kRepeats; ++i) {
                 PlaceBlock(canvas, left, 100, table, 0, CombiningRule::Copy);
               }
             }));
    }
  }
  std::array<std::uint8_t, 22> rowBuffer{};
  SmallIconTable small{};
  Expect(std::to_string(kRepeats) + " x one icon's captures (36 row copies, two blocks)",
         CountAllocations([&] {
           for (int i = 0; i < kRepeats; ++i) {
             CaptureIconAsTheRunDoes(canvas, rowBuffer, small, table, 0);
           }
         }));
}

// Writing the file and building the screen and the file table happen before the counted call. A
// new OpenFileTable on each call makes each load pay for its own open, which keeps the results
// comparable. The path is relative, so a ScratchDirectory must be alive in the caller.
std::uint64_t LoadAllocations(const std::vector<std::uint8_t>& file) {
  WriteFileBytes("ICON.BMP", file);
  SilentConsole console;
  Screen screen{ScreenCanvas{}, console};
  SetGraphicsMode(screen);
  OpenFileTable files;
  return CountAllocations([&] { LoadBitmap(screen, files, "ICON.BMP    "); });
}

void CheckLoaderRows() {
  const ScratchDirectory scratch;
  // Without this discarded load, one-time allocations would raise the baseline and hide as many
  // row allocations in the cases below.
  LoadAllocations(BitmapBytes(64, 0, 0));  // first-use costs of the library, if any
  const std::uint64_t noRows = LoadAllocations(BitmapBytes(64, 0, 0));
  std::printf("%-58s %6llu allocations (allowed: the open)\n",
              "LoadBitmap of a header without rows", static_cast<unsigned long long>(noRows));
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  };
  // The pixel sizes are row bytes times rows: 64 pixels take 8 bytes, so 72 rows need 576. Width
  // -32768 reads as 32,768 in 16 bits, which gives 4,096 bytes a row.
  const Case cases[] = {
      {"row loop of a 64 x 72 icon", BitmapBytes(64, 72, 576)},
      {"row loop of 300 rows of 8 bytes", BitmapBytes(64, 300, 2400)},
      {"row loop of the worst header (32,768 x 4,096 past the end)", WorstHeaderBytes()},
      {"row loop of 1,000 rows of 4,096 bytes", BitmapBytes(-32768, 1000, 4096000)},
  };
  for (const Case& c : cases) {
    const std::uint64_t whole = LoadAllocations(c.file);
    // The counts are unsigned, so a load that allocates less than the baseline would wrap to a
    // huge number without this test.
    Expect(c.what, whole > noRows ? whole - noRows : 0);
  }
}

}  // namespace

}  // namespace zarn::bench

// Exit status 0 means no path allocated, 1 that at least one did, and 2 that an exception ended
// the check early.
int main() {
  try {
    zarn::bench::CheckBlocks();
    zarn::bench::CheckLoaderRows();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "allocation check failed: %s\n", error.what());
    return 2;
  } catch (...) {
    std::fprintf(stderr, "allocation check failed: an error was raised\n");
    return 2;
  }
  if (zarn::bench::failures != 0) {
    std::printf("FAILED: %d path(s) allocate\n", zarn::bench::failures);
    return 1;
  }
  std::printf("OK: no allocation on the block and row paths\n");
  return 0;
}
