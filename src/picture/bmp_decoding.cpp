/*
 * Turns a BMP's headers into a Layout, and from that decides who can decode the picture, reports
 * its size, finds an embedded stream or decodes the pixels. The public functions all start with
 * ReadLayout, and a refusal is a phrase, with the empty string meaning success. DecodeOwnBmp goes
 * on to ReadColours, then lets ReadUncompressed or ReadRunLengths write through a Canvas into one
 * zeroed buffer. It does not test the form itself, so NeedsOwnBmpDecoding must have said yes
 * first.
 */
#include "picture/bmp_decoding.h"

#include <array>
#include <cstdlib>
#include <utility>

namespace zarn::picture {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

// Where a colour lies in a pixel of 16 or more bits, and its largest value there.
struct Channel {
  std::uint32_t mask = 0;
  std::uint32_t shift = 0;
  std::uint32_t largest = 0;
};

// The zeroed defaults matter: palette entries the file does not supply stay black, and channels
// stay without an alpha mask for a palette picture, which makes SamplesOf give 3.
struct Layout {
  std::uint32_t headerBytes = 0;
  std::uint32_t widthPx = 0;
  std::uint32_t heightPx = 0;
  bool topDown = false;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = 0;
  std::size_t pixelOffset = 0;
  std::array<std::array<std::uint8_t, 3>, 256> palette{};  // red, green, blue
  std::array<Channel, 4> channels{};                       // red, green, blue, alpha
};

// Reads a little-endian number of up to 4 bytes: 40 01 gives 0x0140, or 320. There is no bounds
// check, so the caller must have made sure that at + width lies within the file.
std::uint32_t Little(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t k = 0; k < width; ++k) {
    value |= std::uint32_t{bytes[at + k]} << (8 * k);
  }
  return value;
}

bool KnownToTheOtherDecoder(std::uint32_t headerBytes) {
  return headerBytes == 12 || headerBytes == 40 || headerBytes == 56 || headerBytes == 108 ||
         headerBytes == 124;
}

// The fields, or a refusal.
std::string ReadLayout(std::span<const std::uint8_t> bytes, Layout& layout) {
  constexpr char kCutShort[] = "a BMP cut short";
  if (bytes.size() < kFileHeaderBytes + 4) {
    return kCutShort;
  }
  layout.headerBytes = Little(bytes, 14, 4);
  if (layout.headerBytes < 12 || layout.headerBytes > 124) {
    return "a damaged BMP (an info header of " + std::to_string(layout.headerBytes) + " bytes)";
  }
  if (bytes.size() < kFileHeaderBytes + layout.headerBytes) {
    return kCutShort;
  }
  const bool core = layout.headerBytes == 12;
  layout.widthPx = core ? Little(bytes, 18, 2) : Little(bytes, 18, 4);
  // A negative height (rows top first) in the 32-bit forms.
  const std::int64_t height = core ? std::int64_t{Little(bytes, 20, 2)}
                                   : std::int64_t{static_cast<std::int32_t>(Little(bytes, 22, 4))};
  layout.topDown = height < 0;
  // The height was widened to 64 bits so that this negation cannot overflow: -2147483648 becomes
  // 2147483648, which still fits the unsigned field.
  layout.heightPx = static_cast<std::uint32_t>(height < 0 ? -height : height);
  layout.bitsPerPixel = core ? Little(bytes, 24, 2) : Little(bytes, 28, 2);
  // The field ends at byte 34 of the file, 20 bytes into the info header. A shorter header, such
  // as the 12 or 16 byte one, has no such field and counts as uncompressed.
  layout.compression = layout.headerBytes >= 20 ? Little(bytes, 30, 4) : 0;
  layout.pixelOffset = Little(bytes, 10, 4);
  // The signed view refuses widths of 0x80000000 and up together with zero. Later code relies on
  // both sizes being at least 1 and on the width staying below 2^31.
  if (static_cast<std::int32_t>(layout.widthPx) <= 0 || layout.heightPx == 0) {
    return "a damaged BMP (no pixels)";
  }
  return "";
}

bool IsPalette(const Layout& layout) {
  return layout.bitsPerPixel == 1 || layout.bitsPerPixel == 2 || layout.bitsPerPixel == 4 ||
         layout.bitsPerPixel == 8;
}

bool IsDirectColour(const Layout& layout) {
  return layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32;
}

// Decides by header size, compression and depth together. 24-bit pixels under a 16-byte header are
// taken here, while the same pixels under a 40-byte header are left to the other decoder. Run
// lengths count only at their own depth, so RLE8 with 4 bits a pixel is not accepted.
bool IsOwnForm(const Layout& layout) {
  const bool unknownHeader = !KnownToTheOtherDecoder(layout.headerBytes);
  const bool bitFields = layout.compression == kBitFields || layout.compression == kAlphaBitFields;
  return (layout.compression == kRle8 && layout.bitsPerPixel == 8) ||
         (layout.compression == kRle4 && layout.bitsPerPixel == 4) ||
         (layout.compression == 0 && layout.bitsPerPixel == 2) ||
         (unknownHeader && layout.compression == 0 &&
          (IsPalette(layout) || IsDirectColour(layout))) ||
         // The other decoder refuses bit fields in a 56-byte header as corrupt.
         (bitFields && IsDirectColour(layout) && (unknownHeader || layout.headerBytes == 56));
}

// For the mask 0x3E0 the shift is 5 and the largest value 31. A zero mask means the colour is
// absent and has to skip __builtin_ctz, whose result is undefined for 0.
Channel ChannelOf(std::uint32_t mask) {
  Channel channel{mask, 0, 0};
  if (mask != 0) {
    channel.shift = static_cast<std::uint32_t>(__builtin_ctz(mask));
    channel.largest = mask >> channel.shift;
  }
  return channel;
}

// The colour masks: 5-5-5 or 8-8-8 without bit fields; with them, in the header from 52 bytes
// (the 64-byte form has other fields there), else just after it.
std::string ReadMasks(std::span<const std::uint8_t> bytes, Layout& layout) {
  std::array<std::uint32_t, 4> masks{};
  if (layout.compression == 0) {
    // The fourth byte of 32 bits is alpha, as the single-header decoder reads it.
    masks = layout.bitsPerPixel == 16 ? std::array<std::uint32_t, 4>{0x7C00, 0x3E0, 0x1F, 0}
            : layout.bitsPerPixel == 24
                ? std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0}
                : std::array<std::uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0xFF000000};
  } else {
    if (layout.bitsPerPixel == 24 || layout.headerBytes == 64) {
      return "a damaged BMP (" + std::to_string(layout.bitsPerPixel) + " bits a pixel with a " +
             std::to_string(layout.headerBytes) + "-byte info header and compression " +
             std::to_string(layout.compression) + ")";
    }
    const bool inHeader = layout.headerBytes >= 52;
    const std::size_t at = inHeader ? kFileHeaderBytes + 40 : kFileHeaderBytes + layout.headerBytes;
    // A header of 56 bytes or more has room for the alpha mask, one of 52 holds three. After the
    // header, compression 6 brings a fourth. A mask not read stays 0, so the picture then has no
    // alpha.
    const std::size_t count =
        inHeader ? (layout.headerBytes >= 56 ? 4 : 3) : (layout.compression == kBitFields ? 3 : 4);
    // ReadLayout has made sure the whole info header is in the file, so at is not past the end and
    // the subtraction cannot wrap.
    if (bytes.size() - at < 4 * count) {
      return "a BMP cut short (in its colour masks)";
    }
    for (std::size_t k = 0; k < count; ++k) {
      masks[k] = Little(bytes, at + 4 * k, 4);
    }
  }
  for (std::size_t k = 0; k < masks.size(); ++k) {
    // A 16-bit pixel with the mask 0xFF0000 is refused, since 0xFF is left after the shift. The
    // test for 32 comes first because shifting a 32-bit value by 32 is undefined.
    if (layout.bitsPerPixel < 32 && (masks[k] >> layout.bitsPerPixel) != 0) {
      return "a damaged BMP (a colour mask wider than its pixels)";
    }
    layout.channels[k] = ChannelOf(masks[k]);
  }
  return "";
}

// The palette, or for 16 bits and more the colour masks.
std::string ReadColours(std::span<const std::uint8_t> bytes, Layout& layout) {
  if (!IsPalette(layout)) {
    return ReadMasks(bytes, layout);
  }
  const bool core = layout.headerBytes == 12;
  const std::size_t entryBytes = core ? 3 : 4;
  std::size_t entries = std::size_t{1} << layout.bitsPerPixel;
  // The count of colours used ends 36 bytes into the header. Zero means a full palette, and a
  // larger count is held to what the depth can index. With 4 bits and a count of 10, entries 10 to
  // 15 stay black.
  if (layout.headerBytes >= 36) {
    const std::uint32_t used = Little(bytes, 46, 4);
    if (used != 0 && used < entries) {
      entries = used;
    }
  }
  const std::size_t start = kFileHeaderBytes + layout.headerBytes;
  if (bytes.size() - start < entries * entryBytes) {
    return "a BMP cut short (in its palette)";
  }
  for (std::size_t k = 0; k < entries; ++k) {
    const std::size_t at = start + k * entryBytes;
    layout.palette[k] = {bytes[at + 2], bytes[at + 1], bytes[at]};  // stored blue first
  }
  return "";
}

// The samples of a pixel: 3 from the palette or the colour masks, 4 with an alpha mask.
std::uint8_t SamplesOf(const Layout& layout) {
  return layout.channels[3].mask != 0 ? 4 : 3;
}

// Writes a colour at x in the row stored storedRow-th (bottom first unless the height says
// top-down), if inside the picture.
struct Canvas {
  const Layout& layout;
  // Not owned here. It must have room for width x height x SamplesOf bytes, since Put checks the
  // position but not the buffer.
  std::uint8_t* pixels;
  void Put(std::uint64_t x, std::uint64_t storedRow, const std::uint8_t* colour) const {
    // Run-length data may run or jump outside the picture, and such pixels are dropped here, so
    // ReadRunLengths needs no checks of its own on x and row.
    if (x >= layout.widthPx || storedRow >= layout.heightPx) {
      return;
    }
    // In a bottom-first picture 36 rows high, stored row 0 lands at y = 35.
    const std::uint64_t y = layout.topDown ? storedRow : layout.heightPx - 1 - storedRow;
    const std::uint8_t samples = SamplesOf(layout);
    std::uint8_t* pixel = pixels + (y * layout.widthPx + x) * samples;
    for (std::uint8_t k = 0; k < samples; ++k) {
      pixel[k] = colour[k];
    }
  }
  void PutEntry(std::uint64_t x, std::uint64_t storedRow, std::uint8_t index) const {
    // An entry has three bytes, which is enough because ReadColours reads an alpha mask only when
    // there is no palette.
    Put(x, storedRow, layout.palette[index].data());
  }
};

// A pixel of 16 or more bits as its samples, each scaled from its mask's width to 8 bits.
std::array<std::uint8_t, 4> DirectColour(const Layout& layout, std::uint32_t value) {
  std::array<std::uint8_t, 4> colour{};
  for (std::size_t k = 0; k < colour.size(); ++k) {
    const Channel& channel = layout.channels[k];
    if (channel.largest != 0) {
      // 64 bits, because a sample from a wide mask times 255 would overflow 32.
      const std::uint64_t sample = (value & channel.mask) >> channel.shift;
      // Adding half the divisor rounds to nearest: a 5-bit 16 gives (4080 + 15) / 31 = 132, and 31
      // gives 255. The sample is at most largest, so the result fits a byte.
      colour[k] = static_cast<std::uint8_t>((sample * 255 + channel.largest / 2) / channel.largest);
    }
  }
  return colour;
}

std::string ReadUncompressed(std::span<const std::uint8_t> bytes, const Canvas& canvas) {
  const Layout& layout = canvas.layout;
  const std::uint64_t rowBytes =
      (std::uint64_t{layout.widthPx} * layout.bitsPerPixel + 31) / 32 * 4;
  // Dividing what is left by the row size avoids a product that could overflow. Rows are padded to
  // 4 bytes, so five 24-bit pixels take 16, and rowBytes is at least 4 for the forms IsOwnForm
  // accepts. The offset is tested first so that the subtraction cannot wrap.
  if (layout.pixelOffset > bytes.size() ||
      (bytes.size() - layout.pixelOffset) / rowBytes < layout.heightPx) {
    return "a BMP cut short";
  }
  const std::uint32_t bits = layout.bitsPerPixel;
  // Used for palette indices only. The remainder keeps the shift defined at 32 bits a pixel, where
  // the mask goes unused.
  const std::uint32_t mask = (1u << (bits % 32)) - 1;
  for (std::uint64_t row = 0; row < layout.heightPx; ++row) {
    const std::size_t lineAt = layout.pixelOffset + row * rowBytes;
    const std::uint8_t* line = bytes.data() + lineAt;
    if (IsDirectColour(layout)) {
      for (std::uint64_t x = 0; x < layout.widthPx; ++x) {
        const std::uint32_t value = Little(bytes, lineAt + x * (bits / 8), bits / 8);
        canvas.Put(x, row, DirectColour(layout, value).data());
      }
      continue;
    }
    for (std::uint64_t x = 0; x < layout.widthPx; ++x) {
      const std::uint64_t bit = x * bits;
      // The leftmost pixel is in the highest bits. At 2 bits a pixel, x = 5 starts at bit 10, so
      // it is byte 1 shifted right by 8 - 2 - 2 = 4. Depths of 1, 2, 4 and 8 divide a byte evenly,
      // so no index straddles two.
      const auto index = static_cast<std::uint8_t>((line[bit / 8] >> (8 - bits - bit % 8)) & mask);
      canvas.PutEntry(x, row, index);
    }
  }
  return "";
}

// Interprets two-byte codes while x and row track the writing position. A pass either returns or
// consumes at least two bytes, so the loop ends even on damaged data.
std::string ReadRunLengths(std::span<const std::uint8_t> bytes, const Canvas& canvas) {
  constexpr char kCutShort[] = "a BMP cut short (in its run-length data)";
  const bool four = canvas.layout.compression == kRle4;
  std::size_t at = canvas.layout.pixelOffset;
  std::uint64_t x = 0;
  std::uint64_t row = 0;
  while (true) {
    // at can lie past the end, from the header's pixel offset or from a missing pad byte, so it is
    // compared before the subtraction.
    if (at > bytes.size() || bytes.size() - at < 2) {
      return kCutShort;
    }
    const std::uint8_t count = bytes[at];
    const std::uint8_t value = bytes[at + 1];
    at += 2;
    if (count > 0) {  // a run: count pixels of value (RLE4: its two nibbles in turn)
      // x does not wrap at the right edge: the excess of a long run is dropped until a code moves
      // the position. In RLE4 a count of 5 with value 0x1F gives 1, 15, 1, 15, 1.
      for (std::uint32_t k = 0; k < count; ++k, ++x) {
        canvas.PutEntry(x, row, four ? (k % 2 == 0 ? value >> 4 : value & 15) : value);
      }
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++row;
        break;
      case 1:  // end of picture
        return "";
      case 2:  // move right and up
        if (bytes.size() - at < 2) {
          return kCutShort;
        }
        x += bytes[at];
        row += bytes[at + 1];
        at += 2;
        break;
      default: {  // value pixels as they are, padded to a 16-bit boundary
        // Five RLE4 pixels take 3 data bytes, and with the padding at moves on by 4.
        const std::size_t dataBytes = four ? (value + 1u) / 2 : value;
        if (bytes.size() - at < dataBytes) {
          return kCutShort;
        }
        for (std::uint32_t k = 0; k < value; ++k, ++x) {
          const std::uint8_t byte = bytes[at + (four ? k / 2 : k)];
          canvas.PutEntry(x, row, four ? (k % 2 == 0 ? byte >> 4 : byte & 15) : byte);
        }
        at += dataBytes + dataBytes % 2;
        break;
      }
    }
    // A row equal to the height is normal after the last end of line, with the end-of-picture code
    // still to come, so only a greater one stops the reading.
    if (row > canvas.layout.heightPx) {
      return "";  // past the top: nothing more lands
    }
  }
}

}  // namespace

// Meant for pictures that neither DecodeOwnBmp nor EmbeddedStream takes. It refuses all
// run-length, 2-bit and unknown-header forms, sound ones included, so NeedsOwnBmpDecoding has to
// be asked first.
std::string CheckBmpForm(std::span<const std::uint8_t> bytes) {
  Layout layout;
  const std::string refusal = ReadLayout(bytes, layout);
  if (!refusal.empty()) {
    return refusal;
  }
  if ((layout.compression == kJpeg || layout.compression == kPng) && layout.headerBytes >= 40 &&
      layout.headerBytes != 64) {
    return "a damaged BMP (its JPEG or PNG stream is not one)";
  }
  if (layout.compression == kRle8 || layout.compression == kRle4 || layout.bitsPerPixel == 2 ||
      !KnownToTheOtherDecoder(layout.headerBytes)) {
    return "a damaged BMP (" + std::to_string(layout.bitsPerPixel) +
           " bits a pixel with compression " + std::to_string(layout.compression) + ")";
  }
  const std::uint64_t rowBytes =
      (std::uint64_t{layout.widthPx} * layout.bitsPerPixel + 31) / 32 * 4;
  if (layout.pixelOffset + rowBytes * layout.heightPx > bytes.size()) {
    return "a BMP cut short";
  }
  return "";
}

bool NeedsOwnBmpDecoding(std::span<const std::uint8_t> bytes) {
  Layout layout;
  // A header that ReadLayout refuses gives false here; CheckBmpForm and ReadBmpSize return the
  // reason.
  return ReadLayout(bytes, layout).empty() && IsOwnForm(layout);
}

std::string ReadBmpSize(std::span<const std::uint8_t> bytes, PictureSize& size) {
  Layout layout;
  std::string refusal = ReadLayout(bytes, layout);
  // On a refusal size keeps the value the caller gave it.
  if (refusal.empty()) {
    size = PictureSize{layout.widthPx, layout.heightPx};
  }
  return refusal;
}

std::span<const std::uint8_t> EmbeddedStream(std::span<const std::uint8_t> bytes, bool& png) {
  Layout layout;
  // The 64-byte header is left out because compression 4 there is a run-length form, not JPEG. On
  // this path png is not set, so the caller should look at it only when the stream is not empty.
  if (!ReadLayout(bytes, layout).empty() ||
      (layout.compression != kJpeg && layout.compression != kPng) || layout.headerBytes < 40 ||
      layout.headerBytes == 64 || layout.pixelOffset >= bytes.size()) {
    return {};
  }
  png = layout.compression == kPng;
  const std::size_t imageBytes = Little(bytes, 34, 4);
  const std::size_t left = bytes.size() - layout.pixelOffset;
  // An image size of zero, or one not below what is left, gives the rest of the file: with 5000
  // claimed and 3000 left, the stream is 3000 bytes.
  return bytes.subspan(layout.pixelOffset,
                       imageBytes != 0 && imageBytes < left ? imageBytes : left);
}

DecodedPicture DecodeOwnBmp(std::span<const std::uint8_t> bytes) {
  DecodedPicture decoded;
  Layout layout;
  decoded.refusal = ReadLayout(bytes, layout);
  if (decoded.refusal.empty()) {
    decoded.refusal = ReadColours(bytes, layout);
  }
  if (!decoded.refusal.empty()) {
    return decoded;
  }
  const std::uint8_t samples = SamplesOf(layout);
  // With the width below 2^31, the height at most 2^31 and at most 4 samples, the product stays
  // under 2^64 and fits a 64-bit size_t.
  const std::size_t sampleBytes = std::size_t{layout.widthPx} * layout.heightPx * samples;
  PixelBuffer pixels(static_cast<std::uint8_t*>(std::calloc(sampleBytes, 1)), &std::free);
  if (!pixels) {
    decoded.refusal = "too large for the memory left";
    return decoded;
  }
  // Pixels a run-length picture never sets keep palette entry 0, as the ground.
  const Canvas canvas{layout, pixels.get()};
  if (layout.compression == kRle8 || layout.compression == kRle4) {
    // This has to come before ReadRunLengths, or it would paint over the picture.
    for (std::uint64_t row = 0; row < layout.heightPx; ++row) {
      for (std::uint64_t x = 0; x < layout.widthPx; ++x) {
        canvas.PutEntry(x, row, 0);
      }
    }
    decoded.refusal = ReadRunLengths(bytes, canvas);
  } else {
    decoded.refusal = ReadUncompressed(bytes, canvas);
  }
  // The picture's fields are filled in only after this point, so a refusal carries no half-decoded
  // pixels, and the buffer is freed on return.
  if (!decoded.refusal.empty()) {
    return decoded;
  }
  decoded.picture.widthPx = layout.widthPx;
  decoded.picture.heightPx = layout.heightPx;
  // Alpha zero throughout is alpha never written: the picture is opaque.
  if (samples == 4) {
    bool written = false;
    // Alpha is the fourth sample, hence the start at 3 and steps of 4. The search stops at the
    // first value that is not zero, and written then keeps the second loop from running at all.
    for (std::size_t at = 3; at < sampleBytes && !written; at += 4) {
      written = pixels.get()[at] != 0;
    }
    for (std::size_t at = 3; at < sampleBytes && !written; at += 4) {
      pixels.get()[at] = 255;
    }
  }
  decoded.picture.channels = samples;
  decoded.picture.pixels = std::move(pixels);
  return decoded;
}

}  // namespace zarn::picture
