/*
 * Sends console output and the command line's messages down one path to WriteAll, and takes keys
 * from ReadByteAsKey.
 */
#include "platform/streams/stream_console.h"

#include "platform/streams/standard_streams.h"

namespace zarn::platform {

void StreamConsole::WriteOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

KeyText StreamConsole::ReadKey() {
  return ReadByteAsKey(kStandardInput);
}

// WriteAll's result is dropped here, so callers cannot tell a full disk from a complete write.
void WriteAllOrGiveUp(int descriptor, std::string_view bytes) {
  WriteAll(descriptor, bytes);
}

void WriteToStandardOutput(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardOutput, bytes);
}

void WriteToStandardError(std::string_view bytes) {
  WriteAllOrGiveUp(kStandardError, bytes);
}

}  // namespace zarn::platform
