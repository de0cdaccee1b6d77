// The page's console: each time the run shows its canvas the picture is kept as a frame for the
// page to step through, and each key wait is answered at once by one press of the space bar.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "screen/console_port.h"

namespace zarn::platform {

// One byte a pixel (1 lit, 0 dark), 640 x 200, rows top first.
struct PageFrame {
  std::vector<std::uint8_t> pixels;
  bool waited = false;  // the run waited for a key while this frame was shown
};

// The frames of the runs from now on; nullptr: the runs have no console.
void RecordPageFrames(std::vector<PageFrame>* into);
std::vector<PageFrame>* RecordedPageFrames();

class PageConsole final : public ConsolePort {
 public:
  explicit PageConsole(std::vector<PageFrame>& frames) : frames_(frames) {}

  bool OutputIsConsole() const override { return true; }
  bool InputIsConsole() const override { return true; }
  // Bytes sent to the console itself (the bell) reach standard output, as at a terminal.
  void WriteOutput(std::string_view bytes) override;
  // The space bar, pressed while the last frame is shown.
  KeyText ReadKey() override;
  void PauseAndDiscardKeys() override {}
  void EnterGraphics() override {}
  void LeaveGraphics() override {}
  // A picture equal to the last frame's is the same frame still shown.
  void Show(const ScreenCanvas& canvas, ShowMoment moment) override;

 private:
  std::vector<PageFrame>& frames_;
  std::unique_ptr<ScreenCanvas> lastShown_;
};

}  // namespace zarn::platform
