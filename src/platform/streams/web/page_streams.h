// The page's standard streams: a run's standard output and standard error are kept for the page
// (no terminal, no line discipline), and standard input holds no byte.
#pragma once

#include <string>

namespace zarn::platform {

struct PageStreams {
  bool console = false;  // standard input and output are the page's console
  std::string output;
  std::string error;
};

// The streams of the runs from now on; nullptr drops every byte written.
void CollectStandardStreams(PageStreams* into);

// The streams being collected, or nullptr.
const PageStreams* CollectedStandardStreams();

}  // namespace zarn::platform
