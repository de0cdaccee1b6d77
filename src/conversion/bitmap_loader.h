// Puts one icon file on the screen: a two-colour BMP with a 40-byte info header, its rows copied
// byte for byte into the screen image; anything else is refused with a bell, two lines and a
// key wait.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "conversion/bitmap_bytes.h"
#include "errors/error.h"
#include "fileio/byte_file.h"
#include "screen/screen.h"

namespace zarn {

// The file number the loader holds while it runs.
inline constexpr std::int16_t kIconFileNumber = 1;

// name12 is an icon-name entry, blanks at its end included. Returns with no file open, whether
// the picture was drawn (nothing returned) or the file refused (the reason).
std::optional<RejectReason> LoadBitmap(Screen& screen, OpenFileTable& files,
                                       std::string_view name12,
                                       const CallSite& site = CallSite::current());

}  // namespace zarn
