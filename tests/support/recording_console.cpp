#include "support/recording_console.h"

#include <stdexcept>

namespace zarn::testing {

KeyText RecordingConsole::ReadKey() {
  KeyText key;
  if (keys.empty()) {
    if (isConsole_) {
      // A console wait that no queued key can end would spin forever.
      throw std::logic_error("console key wait with no key queued");
    }
    key.endOfInput = true;
    return key;
  }
  key.bytes[0] = static_cast<std::uint8_t>(keys.front());
  key.length = 1;
  keys.pop_front();
  ++keysRead;
  return key;
}

}  // namespace zarn::testing
