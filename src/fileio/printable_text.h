// Bytes from outside the program (file names, arguments, a path) made safe to show: a name must
// never send the user's terminal a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace zarn {

// Printable ASCII and well-formed UTF-8 pass as they are; control characters (C0, DEL and C1)
// and bytes that are not UTF-8 become \xNN.
std::string PrintableText(std::string_view bytes);

}  // namespace zarn
