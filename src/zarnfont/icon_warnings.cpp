#include "zarnfont/icon_warnings.h"

#include <algorithm>
#include <string_view>

namespace zarn::zarnfont {

namespace {

constexpr std::int16_t kIconWidthPx = 64;
constexpr std::int16_t kIconHeightRows = 72;

std::uint32_t Field(std::span<const std::uint8_t> head, std::size_t offset, std::size_t bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const std::uint8_t byte = offset + i < head.size() ? head[offset + i] : 0;
    value |= std::uint32_t{byte} << (8 * i);
  }
  return value;
}

bool StartsWith(std::span<const std::uint8_t> head, std::string_view prefix) {
  return head.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), head.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// The well-known info-header sizes other than 40.
const char* InfoHeaderKind(std::uint32_t size) {
  switch (size) {
    case 12:
      return "a 12-byte (OS/2 1.x) info header";
    case 16:
    case 64:
      return "an OS/2 2.x info header";
    case 52:
      return "a 52-byte (version 2) info header";
    case 56:
      return "a 56-byte (version 3) info header";
    case 108:
      return "a 108-byte (version 4) info header";
    case 124:
      return "a 124-byte (version 5) info header";
    default:
      return nullptr;
  }
}

std::string NotAPicture(const IconFacts& icon) {
  const std::span<const std::uint8_t> head = icon.head;
  if (icon.hostName.starts_with("._")) {
    return "a \"._\" companion file (a Mac's file metadata), not a picture at all: it takes a "
           "slot of its own; delete it";
  }
  if (icon.sizeBytes == 0) {
    return "an empty file, not a picture";
  }
  const char* kind = StartsWith(head, "\x89PNG")        ? "a PNG picture"
                     : StartsWith(head, "GIF8")         ? "a GIF picture"
                     : StartsWith(head, "\xFF\xD8\xFF") ? "a JPEG picture"
                                                        : nullptr;
  if (kind != nullptr) {
    return std::string("not a BMP file but ") + kind + ": save it as a two-colour BMP";
  }
  return "not a picture at all: it does not start with \"BM\"";
}

// Luminance of a palette entry (blue, green, red, reserved), in thousandths.
unsigned Luminance(std::span<const std::uint8_t> head, std::size_t offset) {
  return 114 * Field(head, offset, 1) + 587 * Field(head, offset + 1, 1) +
         299 * Field(head, offset + 2, 1);
}

std::string SizeWarning(std::int16_t widthPx, std::int16_t height) {
  std::string text =
      "the size is " + std::to_string(widthPx) + " x " + std::to_string(height) + ", not 64 x 72: ";
  if (height == 0) {
    return text + "no row is taken, the icon lands as a blank slot";
  }
  std::vector<std::string> parts;
  const std::size_t takenRowBytes = RowBytesFor(widthPx);
  const std::size_t fileRowBytes =
      widthPx > 0 ? (static_cast<std::size_t>(widthPx) + 31) / 32 * 4 : 0;
  if (takenRowBytes != fileRowBytes && height > 1) {
    parts.push_back("bmpzarn takes rows of " + std::to_string(takenRowBytes) +
                    " bytes where the file's rows are " + std::to_string(fileRowBytes) +
                    " bytes, so the picture lands sheared");
  } else if (widthPx > kIconWidthPx) {
    parts.push_back("cut: only its left 64 columns land");
  } else if (widthPx < kIconWidthPx) {
    parts.push_back("padded: columns " + std::to_string(widthPx) + " to 63 stay unlit");
  }
  if (height > kIconHeightRows) {
    parts.push_back("cut: only its top 72 rows land");
  } else if (height < kIconHeightRows) {
    parts.push_back("padded: rows " + std::to_string(height) + " to 71 stay unlit");
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += (i == 0 ? "" : "; ") + parts[i];
  }
  return text;
}

std::vector<std::string> TakenFileWarnings(const IconFacts& icon) {
  std::vector<std::string> warnings;
  const std::span<const std::uint8_t> head = icon.head;
  const std::int16_t widthPx = icon.verdict.widthPx;
  const std::int16_t height = icon.verdict.height;
  const auto bitsPerPixel = static_cast<std::int16_t>(Field(head, 28, 2));
  if (bitsPerPixel == 1 && Luminance(head, 54) > Luminance(head, 58)) {
    warnings.push_back(
        "the palette draws index 0 lighter than index 1, so the icon will be stored in "
        "negative (bmpzarn lights every set bit, whatever the palette says)");
  } else if (bitsPerPixel < 1) {
    warnings.push_back("the bits per pixel field reads " + std::to_string(bitsPerPixel) +
                       ": bmpzarn takes the rows as one bit a pixel all the same");
  }
  if (height < 0) {
    warnings.push_back(
        "the height is negative (" + std::to_string(height) + ": rows stored top-down): " +
        (height == INT16_MIN ? std::string("bmpzarn reads 32768 rows and keeps the last 200")
                             : std::string("no row is taken, the icon lands as a blank slot")));
  } else if (widthPx != kIconWidthPx || height != kIconHeightRows) {
    warnings.push_back(SizeWarning(widthPx, height));
  }
  const std::uint32_t dataOffset = Field(head, 10, 4);
  if (dataOffset != kPixelRowsOffset) {
    warnings.push_back("the pixel data starts at byte " + std::to_string(dataOffset) +
                       ", not 62: bmpzarn takes the rows from byte 62, which are not the "
                       "picture's rows");
  }
  const std::uint32_t compression = Field(head, 30, 4);
  if (compression != 0) {
    warnings.push_back("compression is set (" + std::to_string(compression) +
                       "): bmpzarn copies the bytes as they are, so the rows it takes are not "
                       "the picture's rows");
  }
  if (height > 0) {
    const std::uint64_t needed =
        kPixelRowsOffset + std::uint64_t{RowBytesFor(widthPx)} * static_cast<std::uint64_t>(height);
    if (icon.sizeBytes < needed) {
      warnings.push_back("the file ends inside its pixel rows: the missing rows land unlit");
    }
  }
  return warnings;
}

}  // namespace

std::vector<std::string> IconWarnings(const IconFacts& icon) {
  if (!icon.verdict.refusal) {
    return TakenFileWarnings(icon);
  }
  if (!StartsWith(icon.head, "BM")) {
    return {NotAPicture(icon)};
  }
  if (*icon.verdict.refusal == RejectReason::NotWindowsBmp) {
    const std::uint32_t infoSize = Field(icon.head, 14, 4);
    if (const char* kind = InfoHeaderKind(infoSize)) {
      return {
          std::string("a good BMP, but with ") + kind +
          ", which bmpzarn refuses: save it with the 40-byte (Windows 3) header, for example with "
          "ImageMagick's convert in.bmp BMP3:out.bmp"};
    }
  }
  return {};
}

}  // namespace zarn::zarnfont
