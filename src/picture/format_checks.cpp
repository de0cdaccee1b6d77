#include "picture/format_checks.h"

#include <array>

namespace zarn::picture {

namespace {

constexpr std::size_t kPngSignatureBytes = 8;

constexpr std::array<std::uint32_t, 256> CrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) {
      c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    table[n] = c;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = CrcTable();

std::uint32_t Crc(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t b : bytes) {
    c = kCrcTable[(c ^ b) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

std::uint32_t Big32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The decoder reads a table it never had as one of zeros, and from there past its symbols: each
// table a scan decodes with must have been defined before it. A scan's header: the count of
// components, for each its number and table numbers (DC high, AC low), then the spectral
// start and end and the successive approximation. A progressive scan of DC (spectral start 0)
// uses the DC tables, and only in its first pass; one of AC uses the AC tables.
bool ScanTablesDefined(std::span<const std::uint8_t> header, bool progressive,
                       const std::array<std::array<bool, 4>, 2>& defined) {
  if (header.empty() || header.size() < 1 + 2 * std::size_t{header[0]} + 3) {
    return false;
  }
  const std::size_t components = header[0];
  const std::uint8_t spectralStart = header[1 + 2 * components];
  const std::uint8_t approximationHigh = header[3 + 2 * components] >> 4;
  const bool usesDc = !progressive || (spectralStart == 0 && approximationHigh == 0);
  const bool usesAc = !progressive || spectralStart > 0;
  for (std::size_t k = 0; k < components; ++k) {
    const std::uint8_t tables = header[2 + 2 * k];
    if ((usesDc && ((tables >> 4) > 3 || !defined[0][tables >> 4])) ||
        (usesAc && ((tables & 15) > 3 || !defined[1][tables & 15]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReadPngSize(std::span<const std::uint8_t> bytes, PictureSize& size) {
  if (bytes.size() < kPngSignatureBytes + 16 || Big32(bytes, 12) != 0x49484452u) {  // IHDR
    return "a damaged PNG (no header chunk)";
  }
  size = PictureSize{Big32(bytes, 16), Big32(bytes, 20)};
  if (size.widthPx == 0 || size.heightPx == 0) {
    return "a damaged PNG (no pixels)";
  }
  return "";
}

std::string CheckPngChunks(std::span<const std::uint8_t> bytes) {
  std::size_t at = kPngSignatureBytes;
  while (true) {
    if (bytes.size() - at < 12) {
      return "a PNG cut short";
    }
    const std::uint32_t length = Big32(bytes, at);
    if (length > bytes.size() - at - 12) {
      return "a PNG cut short";
    }
    const std::span<const std::uint8_t> typeAndData = bytes.subspan(at + 4, 4 + length);
    if (Crc(typeAndData) != Big32(bytes, at + 8 + length)) {
      return "a damaged PNG (a chunk fails its checksum)";
    }
    if (Big32(bytes, at + 4) == 0x49454E44u) {  // IEND
      return "";
    }
    at += 12 + length;
  }
}

std::string CheckJpegSegments(std::span<const std::uint8_t> bytes) {
  constexpr char kCutShort[] = "a JPEG cut short";
  constexpr std::uint8_t kEndOfImage = 0xD9;
  constexpr std::uint8_t kStartOfScan = 0xDA;
  constexpr std::uint8_t kHuffmanTables = 0xC4;
  std::size_t at = 2;  // after the start-of-image marker
  int frames = 0;
  bool progressive = false;
  std::array<std::array<bool, 4>, 2> defined{};  // Huffman tables: DC and AC, numbers 0 to 3
  while (true) {
    // Fill bytes may come before a marker.
    while (at < bytes.size() && bytes[at] == 0xFF && at + 1 < bytes.size() &&
           bytes[at + 1] == 0xFF) {
      ++at;
    }
    if (bytes.size() - at < 2) {
      return kCutShort;
    }
    if (bytes[at] != 0xFF) {
      return "a damaged JPEG (no marker where one belongs)";
    }
    const std::uint8_t marker = bytes[at + 1];
    if (marker == kEndOfImage) {
      return "";
    }
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      continue;  // no length
    }
    if (bytes.size() - at < 2) {
      return kCutShort;
    }
    const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
    if (length < 2 || length > bytes.size() - at) {
      return kCutShort;
    }
    // A picture has one frame header, before its first scan; the decoder takes a second one
    // on trust.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != kHuffmanTables &&
                       marker != 0xC8 && marker != 0xCC;
    if (frame && ++frames > 1) {
      return "a damaged JPEG (a second frame header)";
    }
    progressive = progressive || marker == 0xC2;
    if (marker == kStartOfScan && frames == 0) {
      return "a damaged JPEG (a scan before the frame header)";
    }
    if (marker == kHuffmanTables) {
      // Each table: its class and number, sixteen counts of codes, then that many symbols. The
      // decoder takes at most 256 symbols a table on trust.
      std::size_t table = at + 2;
      while (table < at + length) {
        if (at + length - table < 17) {
          return "a damaged JPEG (a Huffman table cut short)";
        }
        std::size_t symbols = 0;
        for (std::size_t k = 1; k <= 16; ++k) {
          symbols += bytes[table + k];
        }
        if (symbols > 256 || at + length - table - 17 < symbols) {
          return "a damaged JPEG (a Huffman table of more codes than it holds)";
        }
        const std::uint8_t kind = bytes[table] >> 4;
        const std::uint8_t number = bytes[table] & 15;
        if (kind > 1 || number > 3) {
          return "a damaged JPEG (a Huffman table numbered out of range)";
        }
        defined[kind][number] = true;
        table += 17 + symbols;
      }
    }
    if (marker == kStartOfScan &&
        !ScanTablesDefined(bytes.subspan(at + 2, length - 2), progressive, defined)) {
      return "a damaged JPEG (a scan with a Huffman table not defined)";
    }
    at += length;
    if (marker == kStartOfScan) {
      // The coded data runs to the next marker that is not a stuffed 0xFF or a restart.
      while (true) {
        while (at < bytes.size() && bytes[at] != 0xFF) {
          ++at;
        }
        if (bytes.size() - at < 2) {
          return kCutShort;
        }
        const std::uint8_t next = bytes[at + 1];
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
          at += 2;
        } else {
          break;
        }
      }
    }
  }
}

std::string CheckGifFirstFrame(std::span<const std::uint8_t> bytes) {
  constexpr char kCutShort[] = "a GIF cut short";
  constexpr std::size_t kScreenEnd = 13;  // signature and logical screen descriptor
  if (bytes.size() < kScreenEnd) {
    return kCutShort;
  }
  // A colour table of 3 x 2^(n + 1) bytes follows when the flag's top bit is set.
  const auto tableBytes = [](std::uint8_t flags) -> std::size_t {
    return (flags & 0x80) != 0 ? 3u << ((flags & 7) + 1) : 0;
  };
  std::size_t at = kScreenEnd + tableBytes(bytes[10]);
  // Skips data sub-blocks up to and with their zero terminator; false when the file ends first.
  const auto skipSubBlocks = [&bytes, &at]() {
    while (at < bytes.size()) {
      const std::uint8_t length = bytes[at];
      at += 1 + std::size_t{length};
      if (length == 0) {
        return true;
      }
    }
    return false;
  };
  while (at < bytes.size()) {
    switch (bytes[at]) {
      case 0x21:  // an extension: label, then sub-blocks
        at += 2;
        if (!skipSubBlocks()) {
          return kCutShort;
        }
        break;
      case 0x2C:  // the first image: descriptor, local table, code size, sub-blocks
        if (bytes.size() - at < 11) {
          return kCutShort;
        }
        at += 10 + tableBytes(bytes[at + 9]) + 1;
        return skipSubBlocks() ? "" : kCutShort;
      default: return "a damaged GIF (no image)";
    }
  }
  return kCutShort;
}

}  // namespace zarn::picture
