// Paths as the host spells them: which characters separate the names, and the sibling, parent
// and joined paths built from them. The one place that knows that Windows takes '\' and '/'
// and a drive's "C:" as well as POSIX's '/'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zarn::platform {

// Per host.
bool IsHostPathSeparator(char c);
char HostPathSeparator();                                 // the one a joined path gets
std::size_t HostDrivePrefixBytes(std::string_view path);  // "C:" on Windows, else 0

// The path up to and with its last separator (or its drive): "sub/" for "sub/a", "" for "a".
std::string_view DirectoryPartOf(std::string_view path);

// The last name: what follows the directory part ("a" for "sub/a", "" for "sub/").
std::string_view NamePartOf(std::string_view path);

// The directory that holds path: its directory part, or "." for a bare name.
std::string ParentDirectoryOf(std::string_view path);

// name in the directory that holds path.
std::string PathBeside(std::string_view path, std::string_view name);

// name inside directory; "" and "." give the bare name.
std::string PathInside(std::string_view directory, std::string_view name);

}  // namespace zarn::platform
