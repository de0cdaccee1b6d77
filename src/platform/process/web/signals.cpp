#include "platform/process/signals.h"

namespace zarn::platform {

// No signal ever reaches a page: there is nothing to set up.
void SetUpProcessSignals() {}

}  // namespace zarn::platform
