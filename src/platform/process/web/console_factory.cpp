#include "platform/process/console_factory.h"

#include "platform/streams/stream_console.h"
#include "platform/terminal/terminal_facts.h"
#include "platform/terminal/web/page_console.h"

namespace zarn::platform {

// The page's console when the page runs the program as at a terminal; pipes otherwise.
std::unique_ptr<ConsolePort> OpenHostConsole() {
  std::vector<PageFrame>* frames = RecordedPageFrames();
  if (frames != nullptr && IsTerminal(0) && IsTerminal(1)) {
    return std::make_unique<PageConsole>(*frames);
  }
  return std::make_unique<StreamConsole>();
}

}  // namespace zarn::platform
