#include "platform/terminal/canvas_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/streams/standard_streams.h"
#include "support/temp_dir.h"

namespace zarn::platform {
namespace {

using testing::TempDir;

constexpr std::string_view kClear = "<clear>";

CursorMoves Moves() {
  return CursorMoves{[](int row, int column) {
                       return "<" + std::to_string(row) + "," + std::to_string(column) + ">";
                     },
                     {},
                     {}};
}

// The policy over a host that has a window of 80 x 25 and counts its canvas screens.
class StandInConsole final : public CanvasConsole {
 public:
  explicit StandInConsole(ConsoleSides sides)
      : CanvasConsole(sides, CellSymbolSet::Ascii, ScreenCodes{std::string(kClear), Moves()}) {}

  KeyText ReadKey() override {
    RedrawIfAsked();
    return KeyText{};
  }
  void PauseAndDiscardKeys() override {}

  bool redrawAsked = false;
  int canvasScreens = 0;
  std::string enteredWith;  // what went out with the last entering and leaving of the screen
  std::string leftWith;

 private:
  WindowSize CurrentWindowSize() override { return WindowSize{80, 25}; }
  void EnterCanvasScreen(std::string_view then) override {
    ++canvasScreens;
    enteredWith = then;
    WriteAllOrGiveUp(1, then);
  }
  void LeaveCanvasScreen(std::string_view before) override {
    leftWith = before;
    WriteAllOrGiveUp(1, before);
  }
  bool TakeRedrawRequest() override { return std::exchange(redrawAsked, false); }
};

// What act writes to standard output, which is a file meanwhile.
std::string Written(const std::function<void()>& act) {
  const TempDir dir;
  const std::string path = (dir / "out").string();
  std::fflush(stdout);
  const int saved = dup(1);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 1);
  close(file);
  act();
  dup2(saved, 1);
  close(saved);
  const std::vector<std::uint8_t> bytes = testing::ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

ScreenCanvas CanvasLitAt(int row) {
  ScreenCanvas canvas;
  canvas.image[RowOffsetBytes(8 * (row - 1))] = 0x80;
  return canvas;
}

// The bytes that draw next on a screen showing shown, which then shows next.
std::string Drawn(CellFrame& shown, const ScreenCanvas& next) {
  CursorMoves moves = Moves();
  return RedrawBytes(shown, RenderCells(next, 80, 25, CellSymbolSet::Ascii), kClear, moves);
}

TEST(CanvasConsole, BeforeTheCanvasScreenEachNewCanvasIsWrittenOnceAsPlainLines) {
  StandInConsole console(ConsoleSides{true, true});
  const ScreenCanvas first = CanvasLitAt(1);
  const ScreenCanvas second = CanvasLitAt(3);
  EXPECT_EQ(Written([&] { console.Show(first, ShowMoment::BeforeKeyWait); }),
            PlainLines(first, CellSymbolSet::Ascii));
  EXPECT_EQ(Written([&] { console.Show(first, ShowMoment::BeforeRestore); }), "");
  EXPECT_EQ(Written([&] { console.Show(second, ShowMoment::AfterIcon); }),
            PlainLines(second, CellSymbolSet::Ascii));
  EXPECT_EQ(console.canvasScreens, 0);
}

TEST(CanvasConsole, OutputThatIsNoConsoleGetsNoCanvas) {
  StandInConsole console(ConsoleSides{true, false});
  EXPECT_EQ(Written([&] {
              console.EnterGraphics();
              console.Show(CanvasLitAt(1), ShowMoment::BeforeKeyWait);
              console.WriteOutput("line\n");
            }),
            "line\n");
  EXPECT_EQ(console.canvasScreens, 0);
}

TEST(CanvasConsole, ProgressWaitsForTheIntervalWhileAWaitOrTheEndDrawsAtOnce) {
  StandInConsole console(ConsoleSides{true, true});
  const ScreenCanvas first = CanvasLitAt(1);
  const ScreenCanvas second = CanvasLitAt(2);
  const ScreenCanvas third = CanvasLitAt(3);
  CellFrame shown;
  console.EnterGraphics();
  console.EnterGraphics();

  const auto drawn = std::chrono::steady_clock::now();
  EXPECT_EQ(Written([&] { console.Show(first, ShowMoment::AfterIcon); }), Drawn(shown, first));
  EXPECT_EQ(console.canvasScreens, 1);
  const std::string tooSoon = Written([&] { console.Show(second, ShowMoment::AfterIcon); });
  if (std::chrono::steady_clock::now() - drawn < std::chrono::milliseconds{30}) {
    EXPECT_EQ(tooSoon, "");
  }
  CellFrame afterSecond = shown;
  const std::string toSecond = Drawn(afterSecond, second);
  if (tooSoon.empty()) {
    EXPECT_EQ(Written([&] { console.Show(second, ShowMoment::BeforeKeyWait); }), toSecond);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds{40});
  EXPECT_EQ(Written([&] { console.Show(third, ShowMoment::AfterIcon); }),
            Drawn(afterSecond, third));
}

// Each write to a terminal costs about as much as the bytes it carries: the screen's codes share
// the first frame's write and the last one's, and anything written between keeps its order.
TEST(CanvasConsole, TheFirstFrameGoesWithTheEnteringAndTheLastWithTheLeaving) {
  StandInConsole console(ConsoleSides{true, true});
  const ScreenCanvas first = CanvasLitAt(1);
  const ScreenCanvas last = CanvasLitAt(2);
  CellFrame shown;
  const std::string toFirst = Drawn(shown, first);
  const std::string toLast = Drawn(shown, last);

  console.EnterGraphics();
  EXPECT_EQ(console.canvasScreens, 0);
  EXPECT_EQ(Written([&] { console.Show(first, ShowMoment::BeforeKeyWait); }), toFirst);
  EXPECT_EQ(console.canvasScreens, 1);
  EXPECT_EQ(console.enteredWith, toFirst);
  EXPECT_EQ(Written([&] { console.Show(last, ShowMoment::BeforeRestore); }), "");
  EXPECT_EQ(Written([&] { console.LeaveGraphics(); }), toLast);
  EXPECT_EQ(console.leftWith, toLast);

  // A bell after the held frame goes out behind it; a screen left before any frame was entered.
  console.EnterGraphics();
  EXPECT_EQ(Written([&] {
              console.Show(first, ShowMoment::BeforeKeyWait);
              console.Show(last, ShowMoment::BeforeRestore);
              console.WriteOutput("\a");
              console.LeaveGraphics();
            }),
            toFirst + toLast + "\a");
  EXPECT_EQ(console.leftWith, "");
  console.EnterGraphics();
  EXPECT_EQ(Written([&] { console.LeaveGraphics(); }), "");
  EXPECT_EQ(console.canvasScreens, 3);
}

TEST(CanvasConsole, ARedrawRequestDrawsTheLastCanvasOnACleanScreen) {
  StandInConsole console(ConsoleSides{true, true});
  const ScreenCanvas canvas = CanvasLitAt(5);
  CellFrame shown;
  const std::string whole = Drawn(shown, canvas);
  ASSERT_EQ(whole.substr(0, kClear.size()), kClear);

  console.redrawAsked = true;  // before the canvas screen: nothing to draw again
  EXPECT_EQ(Written([&] { console.ReadKey(); }), "");
  console.EnterGraphics();
  EXPECT_EQ(Written([&] { console.Show(canvas, ShowMoment::BeforeKeyWait); }), whole);
  EXPECT_EQ(Written([&] { console.ReadKey(); }), "");
  console.redrawAsked = true;
  EXPECT_EQ(Written([&] { console.ReadKey(); }), whole);
  console.redrawAsked = true;  // taken by the next draw, which starts from a clean screen
  EXPECT_EQ(Written([&] { console.Show(canvas, ShowMoment::BeforeKeyWait); }), whole);
}

}  // namespace
}  // namespace zarn::platform
