#include "platform/streams/standard_streams.h"

#include <new>

#include "platform/streams/web/page_streams.h"

namespace zarn::platform {

namespace {

PageStreams* collected = nullptr;

}  // namespace

void CollectStandardStreams(PageStreams* into) {
  collected = into;
}

const PageStreams* CollectedStandardStreams() {
  return collected;
}

// The page has nothing to open: its three streams are always there.
void OpenMissingStandardStreams() {}

WriteResult WriteAll(int descriptor, std::string_view bytes) {
  if (descriptor != kStandardOutput && descriptor != kStandardError) {
    return WriteResult{WriteOutcome::Refused, ErrorNumber::BadFileNameOrNumber};
  }
  if (collected == nullptr) {
    return {};
  }
  try {
    (descriptor == kStandardOutput ? collected->output : collected->error).append(bytes);
  } catch (const std::bad_alloc&) {
    return WriteResult{WriteOutcome::Refused, ErrorNumber::OutOfMemory};
  }
  return {};
}

// Memory has nothing held back to flush.
WriteResult FinishWriting(int) {
  return {};
}

// Standard input is as empty as /dev/null: a console's keys come from the page's console.
KeyText ReadByteAsKey(int, const std::function<void()>&) {
  KeyText key;
  key.endOfInput = true;
  return key;
}

}  // namespace zarn::platform
