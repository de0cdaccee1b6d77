#include "platform/process/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace zarn::platform {
namespace {

// Room for the exception, the report and a terminal's drawing of it (some 100 KiB).
constexpr std::size_t kReserveBytes = 256 * 1024;

// The one piece of state: a new handler takes no argument.
void* reserve = nullptr;

void ReleaseReserveAndFail() {
  std::free(reserve);
  reserve = nullptr;
  // Every later refusal fails at once: there is nothing more to give back.
  std::set_new_handler(nullptr);
  throw std::bad_alloc();
}

}  // namespace

bool HoldMemoryReserve() {
  if (reserve == nullptr) {
    reserve = std::malloc(kReserveBytes);
    if (reserve == nullptr) {
      return false;
    }
  }
  std::set_new_handler(ReleaseReserveAndFail);
  return true;
}

}  // namespace zarn::platform
