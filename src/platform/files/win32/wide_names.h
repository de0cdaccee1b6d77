// Names between the program (UTF-8 bytes) and the Windows Unicode API (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace zarn::platform {

// A name that is not valid UTF-8 has no Windows spelling: the result is empty.
std::wstring WideFromUtf8(std::string_view utf8);

// Windows names may hold lone surrogates; they become U+FFFD, as no such file can be named back.
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace zarn::platform
