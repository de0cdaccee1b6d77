#include "picture/picture_decoder.h"

#include <cstring>

#include "picture/bmp_decoding.h"
#include "picture/format_checks.h"
#include "picture/pnm_decoding.h"
#include "picture/stb_decoding.h"

namespace zarn::picture {

namespace {

enum class Format : std::uint8_t { Png, Bmp, Gif, Pnm, Jpeg, Other };

bool StartsWith(std::span<const std::uint8_t> bytes, const char* signature, std::size_t length) {
  return bytes.size() >= length && std::memcmp(bytes.data(), signature, length) == 0;
}

Format FormatOf(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8)) {
    return Format::Png;
  }
  if (StartsWith(bytes, "BM", 2)) {
    return Format::Bmp;
  }
  if (StartsWith(bytes, "GIF87a", 6) || StartsWith(bytes, "GIF89a", 6)) {
    return Format::Gif;
  }
  if (StartsWith(bytes, "\xFF\xD8\xFF", 3)) {
    return Format::Jpeg;
  }
  if (LooksLikePnm(bytes)) {
    return Format::Pnm;
  }
  return Format::Other;
}

const char* NameOf(Format format) {
  switch (format) {
    case Format::Png: return "PNG";
    case Format::Bmp: return "BMP";
    case Format::Gif: return "GIF";
    case Format::Pnm: return "PNM";
    case Format::Jpeg: return "JPEG";
    case Format::Other: break;
  }
  return "picture";
}

// What the decoders do not look at themselves.
std::string CheckForm(Format format, std::span<const std::uint8_t> bytes) {
  switch (format) {
    case Format::Png: return CheckPngChunks(bytes);
    case Format::Bmp: return CheckBmpForm(bytes);
    case Format::Jpeg: return CheckJpegSegments(bytes);
    case Format::Gif: return CheckGifFirstFrame(bytes);
    case Format::Pnm:
    case Format::Other: break;
  }
  return "";
}

DecodedPicture Refused(std::string refusal) {
  DecodedPicture decoded;
  decoded.refusal = std::move(refusal);
  return decoded;
}

}  // namespace

DecodedPicture DecodePicture(std::span<const std::uint8_t> bytes) {
  const Format format = FormatOf(bytes);
  if (format == Format::Other) {
    return Refused("not a PNG, BMP, GIF, PNM or JPEG picture");
  }
  const std::string damaged = std::string("a damaged ") + NameOf(format) + " (";
  bool png = false;
  const std::span<const std::uint8_t> embedded =
      format == Format::Bmp ? EmbeddedStream(bytes, png) : std::span<const std::uint8_t>{};
  if (!embedded.empty() && FormatOf(embedded) == (png ? Format::Png : Format::Jpeg)) {
    // Decoded as the stream it is (which holds no BMP of its own), with that stream's bounds;
    // the BMP header must agree on the size.
    PictureSize size;
    DecodedPicture decoded = DecodePicture(embedded);
    if (decoded.refusal.empty() &&
        (!ReadBmpSize(bytes, size).empty() || size.widthPx != decoded.picture.widthPx ||
         size.heightPx != decoded.picture.heightPx)) {
      return Refused("a damaged BMP (its size and its stream's differ)");
    }
    return decoded;
  }
  const bool ownBmp = format == Format::Bmp && NeedsOwnBmpDecoding(bytes);
  // The decoder's header reading already walks a JPEG's tables: the checks come first, except
  // for a PNG, whose size is read here and whose whole file the check reads.
  if (format != Format::Png && !ownBmp) {
    const std::string form = CheckForm(format, bytes);
    if (!form.empty()) {
      return Refused(form);
    }
  }
  PictureSize size;
  // The decoder refuses a PNG past its own limits without saying its size, and gives a top-down
  // BMP's height as negative: those sizes are read here.
  const std::string unread = format == Format::Pnm   ? ReadPnmSize(bytes, size)
                             : format == Format::Png ? ReadPngSize(bytes, size)
                             : format == Format::Bmp ? ReadBmpSize(bytes, size)
                                                     : ReadSizeWithStb(bytes, size);
  if (!unread.empty()) {
    return Refused(format == Format::Gif || format == Format::Jpeg ? damaged + unread + ")"
                                                                   : unread);
  }
  if (size.widthPx > kLargestPictureSidePx || size.heightPx > kLargestPictureSidePx) {
    return Refused(std::to_string(size.widthPx) + " x " + std::to_string(size.heightPx) +
                   " pixels, larger than the " + std::to_string(kLargestPictureSidePx) + " x " +
                   std::to_string(kLargestPictureSidePx) + " taken");
  }
  if (format == Format::Png) {
    const std::string form = CheckForm(format, bytes);
    if (!form.empty()) {
      return Refused(form);
    }
  }
  if (format == Format::Pnm) {
    return DecodePnm(bytes);
  }
  if (ownBmp) {
    return DecodeOwnBmp(bytes);
  }
  DecodedPicture decoded = DecodeWithStb(bytes);
  if (!decoded.refusal.empty()) {
    decoded.refusal = damaged + decoded.refusal + ")";
  } else if (decoded.picture.widthPx != size.widthPx || decoded.picture.heightPx != size.heightPx) {
    return Refused(damaged + "its size changes between header and pixels)");
  }
  return decoded;
}

}  // namespace zarn::picture
