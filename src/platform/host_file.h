// Host file handles, for the file layers above.
#pragma once

namespace zarn::platform {

struct HostFile {
  int descriptor = -1;
};

}  // namespace zarn::platform
