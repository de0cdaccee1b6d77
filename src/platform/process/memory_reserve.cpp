#include "platform/process/memory_reserve.h"

#include <cstdlib>
#include <new>

namespace zarn::platform {
namespace {

// Room for the exception, the report line and a console's output of it.
constexpr std::size_t kReserveBytes = 64 * 1024;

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
