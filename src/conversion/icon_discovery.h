// Finds the icon files of the current directory and puts their names in a fixed order, so an
// icon's slot depends only on the set of names, never on the order the host lists them in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "fileio/dos_names.h"

namespace zarn {

inline constexpr std::size_t kIconNameBytes = 12;
inline constexpr std::size_t kIconNameListEntries = 201;

// A DOS name padded with blanks to exactly 12 bytes.
using IconName = std::array<char, kIconNameBytes>;
using IconNameList = std::array<IconName, kIconNameListEntries>;

// The name cut or padded with blanks to 12 bytes.
IconName MakeIconName(std::string_view name);

inline std::string_view AsText(const IconName& name) {
  return {name.data(), name.size()};
}

// True when the part after the last dot of the host name is "bmp" in any letter case.
bool HasIconExtension(std::string_view hostName);

// Lists the current directory, maps all its names to DOS names into directory (so aliases never
// collide with other entries) and stores, in listing order, the DOS name of every regular file
// (or link to one) with the icon extension. Stops at the list's end. Returns the count.
std::int16_t CollectIconNames(IconNameList& list, DosDirectory& directory);

// Bubble sort with a pass limit that shrinks to the last exchange; entries compare byte by byte
// as unsigned values, no case folded.
void SortIconNames(IconNameList& list, std::int16_t count);

}  // namespace zarn
