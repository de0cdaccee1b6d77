#include "fontfile/icon_tables.h"

#include <array>

#include "platform/files/atomic_file.h"

namespace zarn {

void SaveMemoryImage(std::string_view name, std::uint16_t segment, std::uint16_t offset,
                     std::uint16_t length, std::span<const std::uint8_t> data,
                     const CallSite& site) {
  if (data.size() < length) {  // never read past the caller's data
    Raise(ErrorNumber::IllegalFunctionCall, site);
  }
  const std::array<std::uint8_t, kMemoryImageHeaderBytes> header = {
      kMemoryImageMarker,
      static_cast<std::uint8_t>(segment & 0xFF),
      static_cast<std::uint8_t>(segment >> 8),
      static_cast<std::uint8_t>(offset & 0xFF),
      static_cast<std::uint8_t>(offset >> 8),
      static_cast<std::uint8_t>(length & 0xFF),
      static_cast<std::uint8_t>(length >> 8),
  };
  // The header and the data each go out in one write request, the data straight from the table.
  const std::span<const std::uint8_t> parts[] = {header, data.first(length)};
  platform::ReplaceFileAtomically(name, parts, site);
}

}  // namespace zarn
