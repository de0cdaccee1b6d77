// What a run did, kept as plain data while it runs, so that the entry can tell the user once the
// display is handed back (the screen the run drew on is gone by then).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

struct IconAccount {
  std::string dosName;
  std::string hostName;      // empty when the directory does not know the DOS name
  std::string_view refusal;  // the loader's reason line; empty when the icon was taken
};

enum class RunOutcome {
  Unfinished,
  Done,     // both font files written
  NoIcons,  // nothing written
  Fatal,    // ended by the report line
};

struct RunAccount {
  std::vector<IconAccount> icons;  // in slot order, each noted before it is loaded
  RunOutcome outcome = RunOutcome::Unfinished;
  std::string_view errorText;  // for Fatal: the text of the error that ended the run
  // How far the save had come: under way, which font files it had replaced so far (in its
  // order, ZarnBig.fnt first), or both font files written.
  bool saving = false;
  std::vector<std::string_view> fontsReplaced;
  bool fontsWritten = false;
};

}  // namespace zarn
