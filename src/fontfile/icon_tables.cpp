/*
 * Builds a seven-byte header for an image and hands header and data to
 * platform::ReplaceFilesAtomically as two spans, so the table's bytes are not copied here.
 * SaveMemoryImage is the one-image case of SaveMemoryImages. Sizes are checked while the list is
 * built, before the call that writes.
 */
#include "fontfile/icon_tables.h"

#include <array>

#include "platform/files/atomic_file.h"

namespace zarn {

using Header = std::array<std::uint8_t, kMemoryImageHeaderBytes>;

void SaveMemoryImage(std::string_view name, std::uint16_t segment, std::uint16_t offset,
                     std::uint16_t length, std::span<const std::uint8_t> data,
                     const CallSite& site) {
  const MemoryImage image{name, segment, offset, length, data};
  SaveMemoryImages({&image, 1}, nullptr, nullptr, site);
}

void SaveMemoryImages(std::span<const MemoryImage> images,
                      const std::vector<std::string_view>* listedNames,
                      std::vector<std::string_view>* replaced, const CallSite& site) {
  std::vector<Header> headers;
  std::vector<std::array<std::span<const std::uint8_t>, 2>> parts;
  std::vector<platform::FileToSave> files;
  // Needed for correctness, not just speed: headers.back() is kept as a span into this vector, and
  // a reallocation would leave the earlier spans dangling.
  headers.reserve(images.size());
  parts.reserve(images.size());
  for (const MemoryImage& image : images) {
    if (image.data.size() < image.length) {  // never read past the caller's data
      Raise(ErrorNumber::IllegalFunctionCall, site);
    }
    // Two-byte fields go low byte first: the big table's length, 6960 or 0x1B30, is written as 30
    // 1B.
    headers.push_back({
        kMemoryImageMarker,
        static_cast<std::uint8_t>(image.segment & 0xFF),
        static_cast<std::uint8_t>(image.segment >> 8),
        static_cast<std::uint8_t>(image.offset & 0xFF),
        static_cast<std::uint8_t>(image.offset >> 8),
        static_cast<std::uint8_t>(image.length & 0xFF),
        static_cast<std::uint8_t>(image.length >> 8),
    });
    // The header and the data each go out in one write request, the data straight from the
    // table.
    parts.push_back({headers.back(), image.data.first(image.length)});
    files.push_back({image.name, parts.back()});
  }
  platform::ReplaceFilesAtomically(files, listedNames, replaced, site);
}

}  // namespace zarn
