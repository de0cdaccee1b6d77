// Microbenchmarks of the paths a run repeats: block captures and placements of the
// conversion's shapes, text output, byte-file reads and the loading of one icon; and the DOS
// names of a large directory. Those of the run's paths report the heap allocations per
// iteration beside their time; every one of them should show 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "alloc_counter.h"
#include "bench_files.h"
#include "conversion/bitmap_loader.h"
#include "fileio/byte_file.h"
#include "fileio/dos_names.h"
#include "fontfile/icon_tables.h"
#include "platform/streams/stream_console.h"
#include "screen/blocks.h"
#include "screen/canvas.h"
#include "screen/screen.h"
#include "silent_console.h"

namespace zarn::bench {

namespace {

// Standard output sent to /dev/null while a benchmark runs (the reports need it back).
class QuietStandardOutput {
 public:
  QuietStandardOutput() : saved_(dup(1)) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~QuietStandardOutput() {
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_;
};

// Allocations per iteration, reported beside the time.
class AllocationMeter {
 public:
  AllocationMeter() : start_(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    const auto made = static_cast<double>(AllocationCount() - start_);
    state.counters["allocs_per_iter"] =
        benchmark::Counter(made / static_cast<double>(state.iterations()));
  }

 private:
  std::uint64_t start_;
};

ScreenCanvas PatternedCanvas() {
  ScreenCanvas canvas;
  SelectGraphicsMode(canvas);
  for (std::size_t i = 0; i < canvas.image.size(); ++i) {
    canvas.image[i] = static_cast<std::uint8_t>(i * 131 + 7);
  }
  return canvas;
}

// Arguments: width in pixels, height, left x.
void BM_CaptureBlock(benchmark::State& state) {
  const ScreenCanvas canvas = PatternedCanvas();
  const auto width = static_cast<std::int16_t>(state.range(0));
  const auto height = static_cast<std::int16_t>(state.range(1));
  const auto left = static_cast<std::int16_t>(state.range(2));
  std::array<std::uint8_t, kBigTableBytes> table{};
  const AllocationMeter meter;
  for (auto _ : state) {
    CaptureBlock(canvas, left, 0, static_cast<std::int16_t>(left + width - 1),
                 static_cast<std::int16_t>(height - 1), table, 0);
    benchmark::DoNotOptimize(table.data());
    benchmark::ClobberMemory();
  }
  meter.Report(state);
  state.SetBytesProcessed(state.iterations() * height * ((width + 7) / 8));
}

void BM_PlaceBlock(benchmark::State& state) {
  ScreenCanvas canvas = PatternedCanvas();
  const auto width = static_cast<std::int16_t>(state.range(0));
  const auto height = static_cast<std::int16_t>(state.range(1));
  const auto left = static_cast<std::int16_t>(state.range(2));
  std::array<std::uint8_t, kBigTableBytes> table{};
  CaptureBlock(canvas, 0, 100, static_cast<std::int16_t>(width - 1),
               static_cast<std::int16_t>(100 + height - 1), table, 0);
  const AllocationMeter meter;
  for (auto _ : state) {
    PlaceBlock(canvas, left, 0, table, 0, CombiningRule::Copy);
    benchmark::DoNotOptimize(canvas.image.data());
    benchmark::ClobberMemory();
  }
  meter.Report(state);
  state.SetBytesProcessed(state.iterations() * height * ((width + 7) / 8));
}

// The conversion's shapes, byte-aligned (x 0) and not (x 100, as the half-height copy).
void BlockShapes(benchmark::internal::Benchmark* bench) {
  bench->ArgNames({"w", "h", "x"});
  for (const std::int64_t height : {1, 36, 72}) {
    for (const std::int64_t left : {0, 100}) {
      bench->Args({64, height, left});
    }
  }
}
BENCHMARK(BM_CaptureBlock)->Apply(BlockShapes);
BENCHMARK(BM_PlaceBlock)->Apply(BlockShapes);

// One icon's captures as the run makes them.
void BM_CaptureIcon(benchmark::State& state) {
  ScreenCanvas canvas = PatternedCanvas();
  std::array<std::uint8_t, 22> rowBuffer{};
  SmallIconTable small{};
  BigIconTable big{};
  const AllocationMeter meter;
  for (auto _ : state) {
    CaptureIconAsTheRunDoes(canvas, rowBuffer, small, big, 0);
    benchmark::DoNotOptimize(big.data());
    benchmark::ClobberMemory();
  }
  meter.Report(state);
}
BENCHMARK(BM_CaptureIcon);

constexpr std::string_view kRefusalLine = kRefusalFirstLine;

// At the console: the glyphs drawn into the canvas. The cursor goes back to the top before the
// text region would scroll, so this is the drawing alone.
void BM_PrintLineConsole(benchmark::State& state) {
  SilentConsole console;
  Screen screen{PatternedCanvas(), console};
  const AllocationMeter meter;
  for (auto _ : state) {
    if (screen.canvas.cursorRow >= kScrollingTextRows - 1) {
      screen.canvas.cursorRow = 1;
    }
    PrintLine(screen, kRefusalLine);
    benchmark::DoNotOptimize(screen.canvas.image.data());
  }
  meter.Report(state);
}
BENCHMARK(BM_PrintLineConsole);

// At the bottom row every line scrolls the text region.
void BM_PrintLineConsoleScrolling(benchmark::State& state) {
  SilentConsole console;
  Screen screen{PatternedCanvas(), console};
  const AllocationMeter meter;
  for (auto _ : state) {
    screen.canvas.cursorRow = kScrollingTextRows;
    screen.canvas.cursorColumn = 1;
    PrintLine(screen, kRefusalLine);
    benchmark::DoNotOptimize(screen.canvas.image.data());
  }
  meter.Report(state);
}
BENCHMARK(BM_PrintLineConsoleScrolling);

// Into a stream (standard output sent to /dev/null): one write request a line.
void BM_PrintLineStream(benchmark::State& state) {
  const QuietStandardOutput quiet;
  platform::StreamConsole console;
  Screen screen{PatternedCanvas(), console};
  const AllocationMeter meter;
  for (auto _ : state) {
    PrintLine(screen, kRefusalLine);
  }
  meter.Report(state);
}
BENCHMARK(BM_PrintLineStream);

constexpr std::int16_t kNumber = 1;
constexpr std::size_t kReadFileBytes = 1 << 20;

// Arguments: target bytes, and 1 to read past the end of the file (a 62-byte file) or 0 to
// read through a 1 MiB file, starting over at its end.
void BM_ReadBytesNext(benchmark::State& state) {
  const auto targetBytes = static_cast<std::size_t>(state.range(0));
  const bool pastEnd = state.range(1) != 0;
  const ScratchDirectory scratch;
  WriteFileBytes("READ.BIN", pastEnd ? WorstHeaderBytes() : BitmapBytes(64, 72, kReadFileBytes));
  OpenFileTable files;
  OpenByteFile(files, "READ.BIN", kNumber);
  std::vector<std::uint8_t> target(targetBytes);
  const std::int32_t startPosition = pastEnd ? 63 : 1;
  const std::size_t readsPerPass = pastEnd ? SIZE_MAX : kReadFileBytes / targetBytes;
  ReadBytesAt(files, kNumber, startPosition, target);
  std::size_t reads = 1;
  const AllocationMeter meter;
  for (auto _ : state) {
    if (reads == readsPerPass) {
      ReadBytesAt(files, kNumber, startPosition, target);
      reads = 1;
    } else {
      ReadBytesNext(files, kNumber, target);
      ++reads;
    }
    benchmark::DoNotOptimize(target.data());
  }
  meter.Report(state);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * targetBytes));
  CloseAllFiles(files);
}
BENCHMARK(BM_ReadBytesNext)
    ->ArgNames({"bytes", "past_end"})
    ->Args({1, 0})
    ->Args({4096, 0})
    ->Args({1, 1})
    ->Args({4096, 1});

// Arguments: 0 for a 64 x 72 icon, 1 for the worst header (32,768 rows of 4,096 bytes, all past
// the end of a 62-byte file).
void BM_LoadBitmap(benchmark::State& state) {
  const bool worst = state.range(0) != 0;
  const ScratchDirectory scratch;
  WriteFileBytes("ICON.BMP", worst ? WorstHeaderBytes() : BitmapBytes(64, 72, 576));
  SilentConsole console;
  Screen screen{PatternedCanvas(), console};
  OpenFileTable files;
  const AllocationMeter meter;
  for (auto _ : state) {
    LoadBitmap(screen, files, "ICON.BMP    ");
    benchmark::DoNotOptimize(screen.canvas.image.data());
  }
  meter.Report(state);
  state.SetBytesProcessed(state.iterations() *
                          (worst ? std::int64_t{32768} * 4096 : std::int64_t{576}));
}
BENCHMARK(BM_LoadBitmap)->ArgName("worst_header")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The DOS names of a whole directory: 207,363 names whose aliases all begin with the same four
// characters (argument 1: "abcd", two more characters and a number, so that the stems differ
// only past the four), against as many ordinary long names (argument 0).
std::vector<std::string> DirectoryNames(bool sharedStem) {
  constexpr int kNames = 207'363;
  constexpr std::string_view kCharacters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::vector<std::string> names;
  names.reserve(kNames);
  for (int i = 0; i < kNames; ++i) {
    const std::string number = std::to_string(i);
    names.push_back(sharedStem ? std::string("abcd") + kCharacters[i % 36] +
                                     kCharacters[(i / 36) % 36] + "-" + number + ".bmp"
                               : "ordinary long name " + number + ".bmp");
  }
  return names;
}

void BM_MapHostNames(benchmark::State& state) {
  const std::vector<std::string> names = DirectoryNames(state.range(0) != 0);
  for (auto _ : state) {
    const DosDirectory directory = MapHostNames(names);
    benchmark::DoNotOptimize(directory.entries.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_MapHostNames)->ArgName("shared_stem")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace zarn::bench

BENCHMARK_MAIN();
