#include "app/run_account_text.h"

#include <algorithm>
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

// 1st, 2nd, 3rd, 4th, ... 11th, 12th, 13th, ... 21st.
std::string Ordinal(std::size_t number) {
  const std::size_t lastTwo = number % 100;
  const std::size_t last = number % 10;
  const char* suffix = "th";
  if (lastTwo < 11 || lastTwo > 13) {
    suffix = last == 1 ? "st" : last == 2 ? "nd" : last == 3 ? "rd" : "th";
  }
  return std::to_string(number) + suffix;
}

bool Replaced(const RunAccount& account, std::string_view name) {
  return std::find(account.fontsReplaced.begin(), account.fontsReplaced.end(), name) !=
         account.fontsReplaced.end();
}

// The end of a failed run in plain words: what ended it, where, and what it did to the fonts.
// The save renames ZarnBig.fnt first: a failure after that rename and before the second leaves
// only that one new.
std::string FatalLine(const RunAccount& account) {
  std::string line = "the run ended with " + std::string(account.errorText);
  const std::string big(kBigFontFileName);
  const std::string small(kSmallFontFileName);
  const bool bigNew = Replaced(account, big);
  const bool smallNew = Replaced(account, small);
  if (account.fontsWritten || (bigNew && smallNew)) {
    return line + " after " + big + " and " + small + " were written\n";
  }
  if (account.saving) {
    line += " while saving " + big + " and " + small;
    if (bigNew || smallNew) {
      return line + "; " + (bigNew ? big : small) + " was written but " + (bigNew ? small : big) +
             " was not, so the pair no longer matches: running bmpzarn again mends it\n";
    }
  } else if (account.icons.empty()) {
    line += " before any icon was read";
  } else {
    line += " at the " + Ordinal(account.icons.size()) + " icon";
  }
  return line + "; no font file was written, the earlier ones are unchanged\n";
}

constexpr std::size_t kContinuationIndent = 4;

// One line (without its LF) broken at blanks to width; a word longer than a line is cut.
std::string Wrapped(std::string_view line, std::size_t width) {
  std::string text;
  std::size_t indent = 0;
  while (indent + line.size() > width) {
    const std::size_t room = width - indent;
    std::size_t cut = line.rfind(' ', room);
    std::size_t end = cut == std::string_view::npos ? cut : line.find_last_not_of(' ', cut);
    if (end == std::string_view::npos) {
      cut = room;  // no blank to break at
      end = room;
    } else {
      ++end;
    }
    text += std::string(indent, ' ') + std::string(line.substr(0, end)) + "\n";
    const std::size_t next = line.find_first_not_of(' ', cut);
    line.remove_prefix(next == std::string_view::npos ? line.size() : next);
    indent = kContinuationIndent;
    if (line.empty()) {
      return text;
    }
  }
  return text + std::string(indent, ' ') + std::string(line) + "\n";
}

std::string WrappedLines(const std::string& text, std::size_t width) {
  std::string wrapped;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    wrapped += Wrapped(std::string_view(text).substr(start, end - start), width);
    start = end + 1;
  }
  return wrapped;
}

std::string Where(const std::optional<std::string>& directory) {
  return directory ? "in " + PrintableText(*directory) : "in the current directory";
}

}  // namespace

std::string FormatRunAccount(const RunAccount& account, const std::optional<std::string>& directory,
                             std::optional<std::size_t> width) {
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
    case RunOutcome::Fatal: text += FatalLine(account); break;
    case RunOutcome::Unfinished: break;
  }
  // Too narrow a width for the indent to leave room is not worth breaking for.
  return width && *width > 2 * kContinuationIndent ? WrappedLines(text, *width) : text;
}

}  // namespace zarn
