// The capabilities the program uses, read straight from the terminal's compiled description
// where the terminal library would find it first. Setting the library up costs some twenty page
// faults (its stack buffers, its heap, the C library's formatting code) and a hundred thousand
// instructions, a large share of a whole run at a terminal. Wherever the library could see
// anything else than this reader (the environment asks for other places or settings, a place is
// a database rather than a directory, the file is anything but plainly well formed), the reader
// gives nothing and the library is asked instead.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zarn::platform {

// The string capabilities the program uses, by their place in the description's table.
enum class TerminfoString : std::uint8_t {
  ClearScreen,
  EnterCaMode,
  CursorInvisible,
  KeypadXmit,
  ExitAmMode,
  ExitCaMode,
  EnterAmMode,
  KeypadLocal,
  CursorNormal,
  CursorAddress,
  CommandCharacter,
  KeyUp,
  KeyDown,
  KeyLeft,
  KeyRight,
  KeyHome,
  KeyEnd,
  KeyPageUp,
  KeyPageDown,
  KeyInsert,
  KeyDelete,
  KeyF1,
  KeyF2,
  KeyF3,
  KeyF4,
  KeyF5,
  KeyF6,
  KeyF7,
  KeyF8,
  KeyF9,
  KeyF10,
  KeyF11,
  KeyF12,
  Count,
};

inline constexpr std::size_t kTerminfoStrings = static_cast<std::size_t>(TerminfoString::Count);

// Each capability's short name and its index in the table of string capabilities.
struct TerminfoStringPlace {
  const char* name;
  std::uint16_t index;
};

inline constexpr std::array<TerminfoStringPlace, kTerminfoStrings> kTerminfoStringPlaces = {{
    {"clear", 5},  {"smcup", 28}, {"civis", 13}, {"smkx", 89},  {"rmam", 152}, {"rmcup", 40},
    {"smam", 151}, {"rmkx", 88},  {"cnorm", 16}, {"cup", 10},   {"cmdch", 9},  {"kcuu1", 87},
    {"kcud1", 61}, {"kcub1", 79}, {"kcuf1", 83}, {"khome", 76}, {"kend", 164}, {"kpp", 82},
    {"knp", 81},   {"kich1", 77}, {"kdch1", 59}, {"kf1", 66},   {"kf2", 68},   {"kf3", 69},
    {"kf4", 70},   {"kf5", 71},   {"kf6", 72},   {"kf7", 73},   {"kf8", 74},   {"kf9", 75},
    {"kf10", 67},  {"kf11", 216}, {"kf12", 217},
}};

// The flags and numbers looked at, by their index in their tables.
inline constexpr std::uint16_t kGenericTypeFlag = 6;  // gn
inline constexpr std::uint16_t kHardCopyFlag = 7;     // hc
inline constexpr std::uint16_t kColumnsNumber = 0;    // cols
inline constexpr std::uint16_t kLinesNumber = 2;      // lines

struct TerminfoEntry {
  std::array<std::optional<std::string>, kTerminfoStrings> strings;  // absent or cancelled: none
  bool genericType = false;
  bool hardCopy = false;
  int columns = -1;  // absent or cancelled: negative
  int lines = -1;

  const std::optional<std::string>& String(TerminfoString which) const {
    return strings[static_cast<std::size_t>(which)];
  }
};

// The entry in a compiled description, if it is well formed throughout (both the 16-bit and the
// 32-bit number format).
std::optional<TerminfoEntry> ParseTerminfo(std::span<const std::uint8_t> bytes);

// Where the library looks for the description of type, in its order, as this process's
// environment has it: TERMINFO, then $HOME/.terminfo, then the system's directories. Empty where
// the library would look elsewhere or read the environment otherwise.
std::vector<std::string> TerminfoSearchPaths(std::string_view type);

// The description of the type TERM names, read from the first of TerminfoSearchPaths that
// exists, when nothing there could make the library's reading differ.
std::optional<TerminfoEntry> ReadTerminfoFile();

}  // namespace zarn::platform
