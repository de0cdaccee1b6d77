#include "app/run_account_text.h"

#include <string_view>

#include "conversion/conversion_run.h"
#include "fileio/printable_text.h"
#include "fontfile/icon_tables.h"

namespace zarn {

namespace {

constexpr std::size_t kDosNameColumn = 12;

std::string PaddedLeft(std::string text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string PaddedRight(std::string text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string IconLine(const IconAccount& icon, std::size_t index) {
  // Slots are counted from 1 for the user; an icon past the last slot is the one that ended
  // the run.
  const bool hasSlot = index < static_cast<std::size_t>(kIconSlots);
  std::string line = hasSlot ? "slot " + PaddedLeft(std::to_string(index + 1), 2) : "no slot";
  line += "  " + PaddedRight(PrintableText(icon.dosName), kDosNameColumn);
  line += "  " + (icon.hostName.empty() ? std::string("?") : PrintableText(icon.hostName));
  if (!icon.refusal.empty()) {
    line += "  refused: ";
    line += icon.refusal;
  }
  if (!hasSlot) {
    line += "  only twelve icons fit";
  }
  return line + "\n";
}

std::string Where(const std::optional<std::string>& directory) {
  return directory ? "in " + PrintableText(*directory) : "in the current directory";
}

}  // namespace

std::string FormatRunAccount(const RunAccount& account,
                             const std::optional<std::string>& directory) {
  std::string text;
  for (std::size_t i = 0; i < account.icons.size(); ++i) {
    text += IconLine(account.icons[i], i);
  }
  switch (account.outcome) {
    case RunOutcome::Done:
      text += "--Done--  " + std::string(kBigFontFileName) + " and " + kSmallFontFileName +
              " written " + Where(directory) + "\n";
      break;
    case RunOutcome::NoIcons:
      text +=
          "I couldent find any Icons!  No *.bmp file " + Where(directory) + "; nothing written.\n";
      break;
    case RunOutcome::Fatal:
      text += account.reportLine + "\n";
      break;
    case RunOutcome::Unfinished:
      break;
  }
  return text;
}

}  // namespace zarn
