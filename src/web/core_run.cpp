// core.run: one run of bmpzarn or zarnfont through its own entry, as a fresh process would run
// it: its own working directory, its streams and the page's console collected for the page.
#include <emscripten/emscripten.h>

#include <span>
#include <string>
#include <vector>

#include "app/program.h"
#include "errors/error.h"
#include "platform/files/read_only_file.h"
#include "platform/streams/web/page_streams.h"
#include "platform/terminal/web/page_console.h"
#include "web/core_reply.h"
#include "zarnfont/zarnfont_program.h"

namespace {

constexpr int kBmpzarn = 0;
constexpr int kZarnfont = 1;

}  // namespace

extern "C" {

// arguments: the program name first. Replies: standard output, standard error, the account,
// then two parts a frame (its pixels, then a byte: 1 when the run waited on it). A run that could
// not start in directory fails with the reason.
EMSCRIPTEN_KEEPALIVE int zarn_run(int program, int count, const char* const* arguments,
                                  const char* directory, int terminal) {
  using namespace zarn;
  web::ClearReply();
  if (const std::optional<ErrorNumber> refused = platform::ChangeCurrentDirectory(directory)) {
    return web::ReplyFailure(*refused);
  }
  platform::PageStreams streams;
  streams.console = terminal != 0 && program == kBmpzarn;  // zarnfont is always piped
  std::vector<platform::PageFrame> frames;
  std::string account;
  platform::CollectStandardStreams(&streams);
  platform::RecordPageFrames(&frames);
  const std::span<const char* const> argv(arguments, static_cast<std::size_t>(count));
  const int status = program == kZarnfont ? zarnfont::RunZarnfont(argv, ZARNFONT_VERSION)
                                          : RunProgram(argv, BMPZARN_VERSION, &account);
  platform::CollectStandardStreams(nullptr);
  platform::RecordPageFrames(nullptr);
  web::AddReplyPart(streams.output);
  web::AddReplyPart(streams.error);
  web::AddReplyPart(account);
  for (platform::PageFrame& frame : frames) {
    web::AddReplyPart(std::move(frame.pixels));
    web::AddReplyPart(std::string_view(frame.waited ? "\1" : "\0", 1));
  }
  return status;
}

}  // extern "C"
