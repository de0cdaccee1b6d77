// Names between the program (UTF-8 bytes) and the Windows Unicode API (UTF-16), and the full
// paths the host is handed.
#pragma once

#include <string>
#include <string_view>

namespace zarn::platform {

// A name that is not valid UTF-8 has no Windows spelling: the result is empty.
std::wstring WideFromUtf8(std::string_view utf8);

// Windows names may hold lone surrogates; they become U+FFFD, as no such file can be named back.
std::string Utf8FromWide(std::wstring_view wide);

// The current directory as the host names it ("C:\dir", "\\server\share\dir"); empty when it
// cannot be had.
std::wstring CurrentDirectoryPath();

// The "\\?\" full path of a path a user gave: a drive, a share or a leading separator mean what
// they mean on Windows, and "." and ".." are resolved here, but nothing else is read into the
// name, so that CON.bmp or NUL is a file of the folder rather than a device. Empty when the path
// is not valid UTF-8 or the current directory cannot be had.
std::wstring FullPathOfUserPath(std::string_view path);

// The "\\?\" full path of a path relative to the current directory with "/" between its parts,
// as the directory listing gives a name: each part is taken whole, so that Wine's "c:d.bmp" is
// a file of the folder and not d.bmp on drive C. Empty when a part holds what no path can carry
// (a backslash, a wildcard: Wine shows Unix names so), or the current directory is unknown.
std::wstring FullPathOfListedName(std::wstring_view relativePath);

}  // namespace zarn::platform
