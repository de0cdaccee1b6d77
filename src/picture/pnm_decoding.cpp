/*
 * Parses the six PNM forms and turns their samples into one byte each, grey or red green blue.
 * ReadHeader reads the size and maximum and records where the samples start; ReadSamples resumes
 * from that offset and fills a buffer DecodePnm has sized. Both give back a refusal text, empty on
 * success. ReadPnmSize stops after the header, which lets DecodePicture turn down a large size
 * before DecodePnm parses the header again and allocates.
 */
#include "picture/pnm_decoding.h"

#include <cstdlib>
#include <optional>
#include <utility>

namespace zarn::picture {

namespace {

constexpr std::uint32_t kLargestMaximum = 65535;
constexpr std::uint32_t kLargestNumber = 1u << 30;  // beyond any size or sample taken

struct Header {
  char kind = 0;  // '1' to '6'
  PictureSize size;
  std::uint32_t maximum = 1;
  std::size_t dataOffset = 0;  // where the samples start
};

struct Cursor {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

bool IsSpace(std::uint8_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments (from '#' to the end of the line).
void SkipSpace(Cursor& cursor) {
  while (cursor.at < cursor.bytes.size()) {
    const std::uint8_t c = cursor.bytes[cursor.at];
    if (c == '#') {
      while (cursor.at < cursor.bytes.size() && cursor.bytes[cursor.at] != '\n' &&
             cursor.bytes[cursor.at] != '\r') {
        ++cursor.at;
      }
    } else if (IsSpace(c)) {
      ++cursor.at;
    } else {
      return;
    }
  }
}

// A decimal number after optional space; nullopt when there is none or it is absurdly long.
std::optional<std::uint32_t> Number(Cursor& cursor) {
  SkipSpace(cursor);
  std::uint32_t value = 0;
  std::size_t digits = 0;
  // Stops on the first byte that is no digit without consuming it, which ReadHeader relies on to
  // check the separator before raw samples.
  while (cursor.at < cursor.bytes.size() && cursor.bytes[cursor.at] >= '0' &&
         cursor.bytes[cursor.at] <= '9') {
    value = value * 10 + (cursor.bytes[cursor.at] - '0');
    if (value > kLargestNumber) {
      return std::nullopt;
    }
    ++cursor.at;
    ++digits;
  }
  if (digits == 0) {
    return std::nullopt;
  }
  return value;
}

std::string ReadHeader(std::span<const std::uint8_t> bytes, Header& header) {
  if (!LooksLikePnm(bytes)) {
    return "not a PNM file";
  }
  header.kind = static_cast<char>(bytes[1]);
  Cursor cursor{bytes, 2};
  const auto width = Number(cursor);
  const auto height = Number(cursor);
  if (!width || !height) {
    return "a damaged PNM header";
  }
  if (*width == 0 || *height == 0) {
    return "no pixels";
  }
  header.size = PictureSize{*width, *height};
  // Bitmaps carry no maximum: what follows the height in a P1 or P4 is already pixels, so the
  // field keeps its default of 1.
  if (header.kind != '1' && header.kind != '4') {
    const auto maximum = Number(cursor);
    if (!maximum || *maximum == 0 || *maximum > kLargestMaximum) {
      return "a damaged PNM header (the maximum sample must be 1 to 65535)";
    }
    header.maximum = *maximum;
  }
  if (header.kind >= '4') {
    // One white-space byte, then the samples.
    if (cursor.at >= bytes.size() || !IsSpace(bytes[cursor.at])) {
      return "a damaged PNM header";
    }
    // One byte goes, not a SkipSpace: a first raw sample of 10 or 35 would look like a newline or
    // a '#' and be swallowed.
    ++cursor.at;
  }
  header.dataOffset = cursor.at;
  return "";
}

// Rounds to the nearest by adding half the maximum: 7 of 15 gives (1785 + 7) / 15 = 119. The
// maximum must not be 0, which ReadHeader refuses, and a sample no larger than it keeps the result
// within 255. At 65535 the sum reaches 16,744,192, well inside 32 bits.
std::uint8_t Scaled(std::uint32_t sample, std::uint32_t maximum) {
  return static_cast<std::uint8_t>((sample * 255 + maximum / 2) / maximum);
}

// Fills out with the samples; a refusal when the file ends early or a sample is out of range.
std::string ReadSamples(std::span<const std::uint8_t> bytes, const Header& header,
                        std::uint8_t* out, std::size_t samples, std::size_t perRow) {
  Cursor cursor{bytes, header.dataOffset};
  constexpr char kCutShort[] = "a PNM file cut short";
  switch (header.kind) {
    case '1':
      for (std::size_t k = 0; k < samples; ++k) {
        SkipSpace(cursor);
        if (cursor.at >= bytes.size()) {
          return kCutShort;
        }
        // One character is one pixel, since plain bitmaps may run them together: 101 is three
        // pixels, where Number would read one value.
        const std::uint8_t c = bytes[cursor.at++];
        if (c != '0' && c != '1') {
          return "a damaged PBM (a pixel other than 0 or 1)";
        }
        out[k] = c == '1' ? 0 : 255;
      }
      return "";
    case '2':
    case '3':
      for (std::size_t k = 0; k < samples; ++k) {
        const auto sample = Number(cursor);
        if (!sample) {
          // Number has already skipped the space, so a cursor at the end means the samples ran
          // out.
          return cursor.at >= bytes.size() ? kCutShort
                                           : "a damaged PNM (a sample that is no number)";
        }
        if (*sample > header.maximum) {
          return "a damaged PNM (a sample above the maximum)";
        }
        out[k] = Scaled(*sample, header.maximum);
      }
      return "";
    case '4': {
      // Each row starts on a fresh byte, highest bit leftmost: 10 pixels take 2 bytes, and pixel 9
      // is bit 6 of the second.
      const std::size_t rowBytes = (perRow + 7) / 8;
      const std::size_t rows = samples / perRow;
      // The subtraction cannot wrap, as ReadHeader leaves the offset at or before the end.
      if (bytes.size() - cursor.at < rowBytes * rows) {
        return kCutShort;
      }
      for (std::size_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = bytes.data() + cursor.at + y * rowBytes;
        for (std::size_t x = 0; x < perRow; ++x) {
          const bool black = ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
          out[y * perRow + x] = black ? 0 : 255;
        }
      }
      return "";
    }
    default: {  // '5', '6'
      // A maximum of 255 still fits one byte, 256 takes two, high byte first: 0x01 0x02 is 258.
      const std::size_t sampleBytes = header.maximum > 255 ? 2 : 1;
      if (bytes.size() - cursor.at < samples * sampleBytes) {
        return kCutShort;
      }
      const std::uint8_t* data = bytes.data() + cursor.at;
      for (std::size_t k = 0; k < samples; ++k) {
        const std::uint32_t sample =
            sampleBytes == 2 ? (std::uint32_t{data[2 * k]} << 8) | data[2 * k + 1] : data[k];
        if (sample > header.maximum) {
          return "a damaged PNM (a sample above the maximum)";
        }
        out[k] = header.maximum == 255 ? static_cast<std::uint8_t>(sample)
                                       : Scaled(sample, header.maximum);
      }
      return "";
    }
  }
}

}  // namespace

bool LooksLikePnm(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6';
}

std::string ReadPnmSize(std::span<const std::uint8_t> bytes, PictureSize& size) {
  Header header;
  std::string refusal = ReadHeader(bytes, header);
  if (refusal.empty()) {
    size = header.size;
  }
  return refusal;
}

DecodedPicture DecodePnm(std::span<const std::uint8_t> bytes) {
  DecodedPicture decoded;
  Header header;
  decoded.refusal = ReadHeader(bytes, header);
  if (!decoded.refusal.empty()) {
    return decoded;
  }
  const std::uint8_t channels = header.kind == '3' || header.kind == '6' ? 3 : 1;
  const std::size_t perRow = std::size_t{header.size.widthPx} * channels;
  // No limit is set here: DecodePicture has by then refused a side over 8192, which caps this at
  // 8192 x 8192 x 3 = 201,326,592 bytes.
  const std::size_t samples = perRow * header.size.heightPx;
  // Owned from the start, so a refusal from ReadSamples releases the half-filled buffer and leaves
  // the picture without pixels.
  PixelBuffer pixels(static_cast<std::uint8_t*>(std::malloc(samples)), &std::free);
  if (!pixels) {
    decoded.refusal = "too large for the memory left";
    return decoded;
  }
  // A bitmap's rows are packed by pixel, the others' by sample.
  decoded.refusal = ReadSamples(bytes, header, pixels.get(), samples,
                                header.kind == '4' ? header.size.widthPx : perRow);
  if (!decoded.refusal.empty()) {
    return decoded;
  }
  decoded.picture.widthPx = header.size.widthPx;
  decoded.picture.heightPx = header.size.heightPx;
  decoded.picture.channels = channels;
  decoded.picture.pixels = std::move(pixels);
  return decoded;
}

}  // namespace zarn::picture
