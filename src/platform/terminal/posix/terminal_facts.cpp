#include "platform/terminal/terminal_facts.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/streams/standard_streams.h"
#include "platform/terminal/posix/terminal_state.h"

namespace zarn::platform {

namespace {

// The locale's character set as the environment names it (LC_ALL, then LC_CTYPE, then LANG):
// the fallback where the C library cannot load the locale itself, as in a static build.
bool EnvironmentNamesUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') {
      continue;
    }
    // Lowered by hand: the C library's tolower reads the locale's tables, pages of their own.
    std::string name(value);
    for (char& c : name) {
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<char>(c - 'A' + 'a');
      }
    }
    return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
  }
  return false;
}

}  // namespace

// Asked without touching the process's locale, so nothing else sees a changed LC_CTYPE. A name
// that says UTF-8 settles it without loading the locale's files.
CellSymbolSet SymbolsForLocale() {
  bool utf8 = EnvironmentNamesUtf8();
  if (!utf8) {
    const locale_t userLocale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (userLocale != static_cast<locale_t>(0)) {
      utf8 = std::strcmp(nl_langinfo_l(CODESET, userLocale), "UTF-8") == 0;
      freelocale(userLocale);
    }
  }
  return utf8 ? CellSymbolSet::Braille : CellSymbolSet::Ascii;
}

CellSymbolSet SymbolsForCanvas() {
  const CellSymbolSet locale = SymbolsForLocale();
  const char* type = std::getenv("TERM");
  const bool linuxConsole =
      type != nullptr && (std::strcmp(type, "linux") == 0 || std::strncmp(type, "linux-", 6) == 0);
  return locale == CellSymbolSet::Braille && linuxConsole ? CellSymbolSet::Blocks : locale;
}

bool IsTerminal(int descriptor) {
  return isatty(descriptor) == 1;
}

std::optional<int> WindowColumns(int descriptor) {
  winsize size{};
  if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return std::nullopt;
}

void WaitForKeyWithoutConsole() {
  OpenTerminalState(TerminalSetup{kStandardInput, -1, {}, {}});
  EnterKeyMode();  // also where a console had the state opened and is gone
  timespec pause{0, 200'000'000};
  while (nanosleep(&pause, &pause) < 0 && errno == EINTR) {
  }
  tcflush(kStandardInput, TCIFLUSH);
  for (;;) {
    pollfd request{kStandardInput, POLLIN, 0};
    if (poll(&request, 1, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      break;
    }
    char key = 0;
    const ssize_t got = read(kStandardInput, &key, 1);
    if (got == 1 || (got < 0 && errno != EINTR && errno != EAGAIN) || got == 0) {
      break;  // a key, or a terminal that has hung up
    }
  }
  RestoreTerminal();
}

}  // namespace zarn::platform
