#include "zarnfont/icon_warnings.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "fileio/printable_text.h"
#include "fontfile/icon_tables.h"
#include "platform/files/host_paths.h"
#include "zarnfont/prepare_command.h"

namespace zarn::zarnfont {

namespace {

constexpr std::int16_t kIconWidthPx = 64;
constexpr std::int16_t kIconHeightRows = 72;
constexpr std::size_t kScreenLineBytes = 80;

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

// A name as the shell takes it back: quoted unless every byte is plain (the host's path
// separators count as plain, so a Windows path reads as it is typed there).
std::string ShellWord(std::string_view name) {
  const std::string shown = PrintableText(name);
  const bool plain = !shown.empty() && std::all_of(shown.begin(), shown.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-' ||
           c == '+' || platform::IsHostPathSeparator(c);
  });
  if (plain && shown.front() != '-') {
    return shown;
  }
  std::string quoted = "'";
  for (const char c : shown) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// A path as a word of the advice: one that starts with "-" would be read as an option.
std::string ArgumentWord(const std::string& path) {
  return ShellWord(path.starts_with('-') ? std::string(".") + platform::HostPathSeparator() + path
                                         : path);
}

// The fix that ends every warning about how a picture is encoded. prepare never writes over its
// input, so the mended file goes to a directory of its own and then takes the refused one's place
// (left beside it, the refused file would still be converted). The paths start where the user
// ran check.
std::string MendWith(const IconFacts& icon, std::string_view options = "",
                     std::string_view lead = "mend it with") {
  const std::string mendedDirectory = platform::PathInside(icon.checkedDirectory, "mended");
  const std::string picture =
      ArgumentWord(platform::PathInside(icon.checkedDirectory, icon.hostName));
  const std::string mended =
      ArgumentWord(platform::PathInside(mendedDirectory, PreparedIconName(icon.hostName)));
  return "; " + std::string(lead) + ": zarnfont prepare " + std::string(options) + "--into " +
         ArgumentWord(mendedDirectory) + " " + picture + ", then move " + mended + " over " +
         picture;
}

// The well-known info-header sizes other than 40.
std::string InfoHeaderKind(std::uint32_t size) {
  switch (size) {
    case 12: return "a 12-byte (OS/2 1.x) info header";
    case 16:
    case 64: return "a " + std::to_string(size) + "-byte (OS/2 2.x) info header";
    case 52: return "a 52-byte (version 2) info header";
    case 56: return "a 56-byte (version 3) info header";
    case 108: return "a 108-byte (version 4) info header";
    case 124: return "a 124-byte (version 5) info header";
    default: return "an info header of " + std::to_string(size) + " bytes";
  }
}

// Bits per pixel as the header of that size places them: after 16-bit sizes in the oldest one.
std::uint32_t BitsPerPixel(std::span<const std::uint8_t> head, std::uint32_t infoSize) {
  return Field(head, infoSize == 12 ? 24 : 28, 2);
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
  // netpbm's files start with P1 to P6 and a blank: what pbmmake and its kin write.
  const bool pnm = head.size() >= 3 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6' &&
                   std::isspace(head[2]) != 0;
  const char* kind = StartsWith(head, "\x89PNG")        ? "a PNG picture"
                     : StartsWith(head, "GIF8")         ? "a GIF picture"
                     : StartsWith(head, "\xFF\xD8\xFF") ? "a JPEG picture"
                     : pnm                              ? "a netpbm (PNM) picture"
                                                        : nullptr;
  if (kind != nullptr) {
    return std::string("not a BMP file but ") + kind + ", which bmpzarn refuses" + MendWith(icon);
  }
  // Other pictures (TIFF, WebP, ..) start otherwise too: only what bmpzarn sees is said.
  return "not a BMP file: it does not start with \"BM\", and bmpzarn refuses it";
}

// The refusal of a BMP for its header or its colours, and what else would refuse it.
std::string RefusedBmp(const IconFacts& icon) {
  const std::uint32_t infoSize = Field(icon.head, 14, 4);
  const bool headerRefused = *icon.verdict.refusal == RejectReason::NotWindowsBmp;
  const std::uint32_t bits = BitsPerPixel(icon.head, headerRefused ? infoSize : 40);
  const std::string depth = std::to_string(bits) + " bits a pixel";
  if (!headerRefused) {
    return "a BMP of " + depth + ": bmpzarn takes only two-colour pictures of one bit a pixel" +
           MendWith(icon);
  }
  const std::string header = InfoHeaderKind(infoSize);
  if (bits > 1) {
    return "a BMP with " + header + " and " + depth +
           ": bmpzarn refuses any header but the 40-byte one, and with that header it would "
           "still refuse more than one bit a pixel" +
           MendWith(icon);
  }
  return "a two-colour BMP, but with " + header +
         ", which bmpzarn refuses: it reads only the 40-byte header" + MendWith(icon);
}

// Luminance of a palette entry (blue, green, red, reserved), in thousandths.
unsigned Luminance(std::span<const std::uint8_t> head, std::size_t offset) {
  return 114 * Field(head, offset, 1) + 587 * Field(head, offset + 1, 1) +
         299 * Field(head, offset + 2, 1);
}

// What the padded columns or rows show: their pixels in the slot when known.
std::string PaddedPart(const char* what, int first, std::size_t lit) {
  const std::string part = std::string(what) + " " + std::to_string(first) + " to " +
                           std::to_string(std::string_view(what) == "columns" ? 63 : 71);
  if (lit == 0) {
    return "padded: " + part + " stay unlit";
  }
  return part + " lie outside the picture, yet " + std::to_string(lit) +
         " of their pixels land lit (bmpzarn copies every bit of the bytes it takes)";
}

std::string SizeWarning(const IconFacts& icon) {
  const std::int16_t widthPx = icon.verdict.widthPx;
  const std::int16_t height = icon.verdict.height;
  std::string text =
      "the size is " + std::to_string(widthPx) + " x " + std::to_string(height) + ", not 64 x 72: ";
  if (height == 0) {
    return text + "no row is taken, the icon lands as a blank slot" + MendWith(icon);
  }
  const auto lit = [&](std::size_t column, std::size_t row) {
    return icon.pixels == nullptr ? 0 : LitPixels(*icon.pixels, column, row);
  };
  std::vector<std::string> parts;
  const std::size_t takenRowBytes = RowBytesFor(widthPx);
  const std::size_t fileRowBytes =
      widthPx > 0 ? (static_cast<std::size_t>(widthPx) + 31) / 32 * 4 : 0;
  if (takenRowBytes != fileRowBytes && height > 1) {
    parts.push_back("bmpzarn takes rows of " + std::to_string(takenRowBytes) +
                    " bytes where the file's rows are " + std::to_string(fileRowBytes) +
                    " bytes, so the picture lands sheared");
  } else if (takenRowBytes > kScreenLineBytes) {
    parts.push_back(
        "its rows are wider than the screen's 80 bytes: the bytes past the 80th run "
        "on into the rows two below, over their left part");
  } else if (widthPx > kIconWidthPx) {
    parts.push_back("cut: only its left 64 columns land");
  } else if (widthPx < kIconWidthPx) {
    parts.push_back(PaddedPart("columns", widthPx, lit(static_cast<std::size_t>(widthPx), 0)));
  }
  if (height > kIconHeightRows) {
    parts.push_back("cut: only its top 72 rows land");
  } else if (height < kIconHeightRows) {
    parts.push_back(PaddedPart("rows", height, lit(0, static_cast<std::size_t>(height))));
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    text += (i == 0 ? "" : "; ") + parts[i];
  }
  return text + MendWith(icon);
}

// Which parts of the picture the converter lights, as a viewer shows the file.
enum class LitParts : std::uint8_t { Light, Dark, Unknown };

LitParts PartsLit(std::span<const std::uint8_t> head) {
  const unsigned unset = Luminance(head, 54);
  const unsigned set = Luminance(head, 58);
  return set > unset ? LitParts::Light : set < unset ? LitParts::Dark : LitParts::Unknown;
}

// A palette colour as the user sees it in the picture: black and white by name.
std::string ColourName(std::span<const std::uint8_t> head, std::size_t offset, bool darker) {
  const std::uint32_t rgb = Field(head, offset, 3);
  if (rgb == 0) {
    return "black";
  }
  if (rgb == 0xFFFFFF) {
    return "white";
  }
  return darker ? "the darker colour" : "the lighter colour";
}

// Which colour of the picture lands lit: the set bits' palette entry, whatever it is.
std::string LitColours(std::span<const std::uint8_t> head, bool setIsDarker) {
  return "the parts of your picture drawn in " + ColourName(head, 58, setIsDarker) +
         " will be lit and those in " + ColourName(head, 54, !setIsDarker) + " unlit";
}

// More than half of the slot lit: most likely the ground, not the ink. Fewer lit pixels, with
// whatever palette, land as prepare's default would make them (the dark ink on a light ground
// lit) or as the file was drawn for bmpzarn (light ink on black): no warning.
std::optional<std::string> MostlyLit(const IconFacts& icon) {
  if (icon.pixels == nullptr) {
    return std::nullopt;
  }
  const std::size_t lit = LitPixels(*icon.pixels, 0, 0);
  if (2 * lit <= kSlotPixels) {
    return std::nullopt;
  }
  const std::string share =
      "more than half of the icon will be lit (" + std::to_string(lit) + " of 4608 pixels): ";
  switch (PartsLit(icon.head)) {
    case LitParts::Light:
      return share + LitColours(icon.head, false) + ", so the icon will show inverted" +
             MendWith(icon, "", "to light the dark parts instead");
    case LitParts::Dark:
      return share + LitColours(icon.head, true) + ", so the icon will show inverted" +
             MendWith(icon, "--lit light ", "to light the light parts instead");
    case LitParts::Unknown: return share + "the icon will show mostly lit" + MendWith(icon);
  }
  return std::nullopt;
}

std::vector<std::string> TakenFileWarnings(const IconFacts& icon) {
  std::vector<std::string> warnings;
  const std::span<const std::uint8_t> head = icon.head;
  const std::int16_t widthPx = icon.verdict.widthPx;
  const std::int16_t height = icon.verdict.height;
  const auto bitsPerPixel = static_cast<std::int16_t>(Field(head, 28, 2));
  if (std::optional<std::string> mostlyLit = MostlyLit(icon)) {
    warnings.push_back(std::move(*mostlyLit));
  }
  if (bitsPerPixel < 1) {
    warnings.push_back("the bits per pixel field reads " + std::to_string(bitsPerPixel) +
                       ": bmpzarn takes the rows as one bit a pixel all the same" + MendWith(icon));
  }
  if (height < 0) {
    warnings.push_back(
        "the height is negative (" + std::to_string(height) + ": rows stored top-down): " +
        (height == INT16_MIN ? std::string("bmpzarn reads 32768 rows and keeps the last 200")
                             : std::string("no row is taken, the icon lands as a blank slot")) +
        MendWith(icon));
  } else if (widthPx != kIconWidthPx || height != kIconHeightRows) {
    warnings.push_back(SizeWarning(icon));
  }
  const std::uint32_t dataOffset = Field(head, 10, 4);
  if (dataOffset != kPixelRowsOffset) {
    warnings.push_back("the file header puts the pixel rows at byte " + std::to_string(dataOffset) +
                       ", but bmpzarn takes them from byte 62 whatever the header says: the "
                       "picture lands shifted" +
                       MendWith(icon));
  }
  const std::uint32_t compression = Field(head, 30, 4);
  if (compression != 0) {
    warnings.push_back("compression is set (" + std::to_string(compression) +
                       "): bmpzarn copies the bytes as they are, so the rows it takes are not "
                       "the picture's rows" +
                       MendWith(icon));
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

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

// ICON01.BMP to ICON12.BMP, letter for letter as extract names the slots it saves: a user's own
// icon01.bmp, numbered as the sort warning advises, is not taken for them.
bool NamedLikeExtract(std::string_view hostName) {
  if (hostName.size() != 10 || !hostName.starts_with("ICON") || !hostName.ends_with(".BMP") ||
      std::isdigit(static_cast<unsigned char>(hostName[4])) == 0 ||
      std::isdigit(static_cast<unsigned char>(hostName[5])) == 0) {
    return false;
  }
  const int slot = 10 * (hostName[4] - '0') + (hostName[5] - '0');
  return slot >= 1 && slot <= kIconSlots;
}

std::optional<std::string> ExtractOutputAmongIcons(std::span<const SlotFacts> slots) {
  std::vector<std::string> extracted;
  for (const SlotFacts& slot : slots) {
    if (NamedLikeExtract(slot.hostName)) {
      extracted.push_back(PrintableText(slot.hostName));
    }
  }
  if (extracted.empty() || extracted.size() == slots.size()) {
    return std::nullopt;
  }
  std::string names = extracted.front();
  if (extracted.size() > 1) {
    names += (extracted.size() > 2 ? " .. " : " and ") + extracted.back();
  }
  return names + (extracted.size() > 1 ? " are" : " is") +
         " named like zarnfont extract's output, beside " +
         std::to_string(slots.size() - extracted.size()) +
         (slots.size() - extracted.size() > 1 ? " other icons" : " other icon") +
         ": bmpzarn converts them all, each in a slot of its own, so the other "
         "icons move to other slots (and past twelve the run ends); move the extracted files "
         "to a directory of their own";
}

// A name split at its last run of digits, when the converter sorts it by that name itself
// (a shortened DOS name sorts by its ~N instead).
struct NumberedName {
  std::string stem;  // prefix and suffix, upper case, the digits left out
  std::string digits;
};

std::optional<NumberedName> SplitNumber(std::string_view dosName, std::string_view hostName) {
  if (Upper(hostName) != dosName) {
    return std::nullopt;
  }
  const std::size_t end = dosName.find_last_of("0123456789");
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  std::size_t start = end;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(dosName[start - 1])) != 0) {
    --start;
  }
  return NumberedName{
      std::string(dosName.substr(0, start)) + "#" + std::string(dosName.substr(end + 1)),
      std::string(dosName.substr(start, end + 1 - start))};
}

// icon1 .. icon12 land 1, 10, 11, 12, 2, ..: the names sort as text, not as numbers.
std::vector<std::string> NumbersSortedAsText(std::span<const SlotFacts> slots) {
  struct Member {
    std::string_view hostName;
    std::string digits;
    unsigned long value;
  };
  std::map<std::string, std::vector<Member>> groups;
  for (const SlotFacts& slot : slots) {
    if (std::optional<NumberedName> name = SplitNumber(slot.dosName, slot.hostName);
        name && name->digits.size() < 10) {
      groups[name->stem].push_back({slot.hostName, name->digits, std::stoul(name->digits)});
    }
  }
  std::vector<std::string> warnings;
  for (const auto& [stem, members] : groups) {
    if (std::is_sorted(members.begin(), members.end(),
                       [](const Member& a, const Member& b) { return a.value < b.value; })) {
      continue;
    }
    const auto [low, high] =
        std::minmax_element(members.begin(), members.end(),
                            [](const Member& a, const Member& b) { return a.value < b.value; });
    std::string order;
    for (const Member& member : members) {
      order += (order.empty() ? "" : ", ") + member.digits;
    }
    const std::string highDigits = std::to_string(high->value);
    std::string lowDigits = std::to_string(low->value);
    lowDigits.insert(0, highDigits.size() - std::min(highDigits.size(), lowDigits.size()), '0');
    warnings.push_back(PrintableText(low->hostName) + " to " + PrintableText(high->hostName) +
                       " sort as text, not as numbers: they land in the order " + order +
                       "; number them " + lowDigits + " to " + highDigits);
  }
  return warnings;
}

// "a", "a and b", "a, b and c".
std::string ListedInText(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

std::vector<std::string> SamePictures(std::span<const SlotFacts> slots) {
  std::vector<std::string> warnings;
  std::vector<bool> told(slots.size(), false);
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const SlotPixels* pixels = slots[i].pixels;
    if (told[i] || pixels == nullptr || LitPixels(*pixels, 0, 0) == 0) {
      continue;  // a blank slot has warnings of its own
    }
    std::vector<std::string> names = {PrintableText(slots[i].hostName)};
    std::vector<std::string> numbers = {std::to_string(i + 1)};
    for (std::size_t j = i + 1; j < slots.size(); ++j) {
      if (slots[j].pixels != nullptr && *slots[j].pixels == *pixels) {
        told[j] = true;
        names.push_back(PrintableText(slots[j].hostName));
        numbers.push_back(std::to_string(j + 1));
      }
    }
    if (numbers.size() > 1) {
      warnings.push_back(ListedInText(names) + " land the same picture in slots " +
                         ListedInText(numbers) +
                         ": the font shows it more than once; keep one of them");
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
  return {RefusedBmp(icon)};  // its header or its colours: a "BM" file passes the signature
}

std::vector<std::string> IconSetWarnings(std::span<const SlotFacts> slots) {
  std::vector<std::string> warnings;
  if (std::optional<std::string> extracted = ExtractOutputAmongIcons(slots)) {
    warnings.push_back(std::move(*extracted));
  }
  for (std::string& warning : NumbersSortedAsText(slots)) {
    warnings.push_back(std::move(warning));
  }
  for (std::string& warning : SamePictures(slots)) {
    warnings.push_back(std::move(warning));
  }
  return warnings;
}

}  // namespace zarn::zarnfont
