/*
 * Replaces the global operator new and delete so that each plain or aligned allocation adds one to
 * a process-wide counter. AllocationCount reads that counter, which only grows, so a caller
 * measures a stretch of code by subtracting two reads. Memory comes from malloc or aligned_alloc,
 * and for that reason each delete form can release it with free.
 */
#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace zarn::bench {

namespace {

// Relaxed order is enough because the number guards no other data.
std::atomic<std::uint64_t> allocations{0};

void* CountedAllocate(std::size_t bytes) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhaustion here, so an empty request asks for
  // one byte.
  if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) {
    return memory;
  }
  throw std::bad_alloc();
}

void* CountedAllocateAligned(std::size_t bytes, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  // Rounds up to a multiple of the alignment for aligned_alloc: 100 bytes at 64 become 163 / 64 *
  // 64 = 128. Zero stays zero and is replaced by one full alignment unit below.
  const std::size_t rounded = (bytes + align - 1) / align * align;
  if (void* memory = std::aligned_alloc(align, rounded == 0 ? align : rounded)) {
    return memory;
  }
  throw std::bad_alloc();
}

}  // namespace

std::uint64_t AllocationCount() {
  return allocations.load(std::memory_order_relaxed);
}

}  // namespace zarn::bench

// The replaced global forms; the array and nothrow forms of the library call these.
void* operator new(std::size_t bytes) {
  return zarn::bench::CountedAllocate(bytes);
}
void* operator new[](std::size_t bytes) {
  return zarn::bench::CountedAllocate(bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) {
  return zarn::bench::CountedAllocateAligned(bytes, alignment);
}
void* operator new[](std::size_t bytes, std::align_val_t alignment) {
  return zarn::bench::CountedAllocateAligned(bytes, alignment);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
  std::free(memory);
}
