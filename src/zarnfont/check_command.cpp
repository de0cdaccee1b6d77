/*
 * Predicts a conversion run and turns it into one text and one exit status. RunCheck enters the
 * directory, collects and sorts the names, and passes them to JudgeIcons, which gets a report on
 * each file from JudgeIcon and then rewrites the reports that follow a fatal error. The reports
 * then feed the icon lines, the warnings and the closing sentence, in that order. Entering the
 * directory must come first, because the listing and the look at the font files name no directory
 * of their own.
 */
#include "zarnfont/check_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion/icon_discovery.h"
#include "fileio/dos_path.h"
#include "fileio/dos_text.h"
#include "fileio/printable_text.h"
#include "fontfile/icon_tables.h"
#include "platform/files/atomic_file.h"
#include "platform/files/directory.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"
#include "zarnfont/icon_warnings.h"

namespace zarn::zarnfont {

namespace {

// Shared by an icon that cannot be opened and a font file that cannot be replaced, since either
// one leaves both fonts unwritten.
std::string FatalText(ErrorNumber error) {
  return "fatal: " + std::string(ErrorText(error)) +
         " (the run ends here and no font file is written)";
}

// The converter's verdict on one icon: its open, then its loader's checks on the same bytes.
IconReport JudgeIcon(const std::string& dosName, const std::string& hostName,
                     const std::string& checkedDirectory) {
  // The values follow IconReport's field order, so a field added in the middle of the struct
  // shifts them.
  IconReport report{dosName, hostName, {}, {}, std::nullopt, false, std::nullopt};
  const platform::FileHead head = platform::ReadListedFileHead(hostName, kIconReadLimitBytes);
  switch (head.outcome) {
    case platform::FileHeadOutcome::NotRegular:
      report.fatal = ErrorNumber::PathFileAccessError;  // the converter's open refuses it
      report.verdict = FatalText(*report.fatal);
      return report;
    case platform::FileHeadOutcome::Refused:
      report.fatal = head.error;
      report.verdict = FatalText(*report.fatal);
      return report;
    case platform::FileHeadOutcome::Missing:
      // The converter's open would create it empty; it is judged as the empty file it would be.
      report.warnings.push_back(
          "the file is gone since the listing: bmpzarn would create it empty and refuse it");
      break;
    case platform::FileHeadOutcome::Read: break;
  }
  // verdict below refers into landed, so landed must live until the warnings have been made.
  LandedIcon landed = LandIcon(head.bytes, head.sizeBytes);
  const BitmapVerdict& verdict = landed.verdict;
  // A refusal leaves fatal empty: the run goes on, and the icons after this one are still judged.
  if (verdict.refusal) {
    report.refused = true;
    report.verdict = "refused: " + std::string(RejectReasonLine(*verdict.refusal));
  } else {
    report.verdict = "converted";
  }
  // Filled before facts, which takes a pointer to the report's own pixels; they must stay put
  // until IconWarnings returns.
  report.pixels = landed.pixels;
  const IconFacts facts{hostName,
                        head.bytes,
                        head.sizeBytes,
                        verdict,
                        report.pixels ? &*report.pixels : nullptr,
                        checkedDirectory};
  for (std::string& warning : IconWarnings(facts)) {
    report.warnings.push_back(std::move(warning));
  }
  return report;
}

// slot counts from 1 here. Slot 3 with SUN.BMP and sun.bmp gives " 3  SUN.BMP       sun.bmp:
// converted", the DOS name padded to twelve columns. The host name is joined outside the fixed
// buffer, so its length does not matter.
std::string IconLine(std::size_t slot, const IconReport& report) {
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%2zu  %-12s  ", slot,
                PrintableText(report.dosName).c_str());
  return prefix + PrintableText(report.hostName) + ": " + report.verdict + "\n";
}

// The run's save looks at both font files before it writes either, with this same look: the
// first refusal ends the run and neither file is written.
std::optional<ErrorNumber> SaveVerdict(std::string& out) {
  for (const char* name : {kBigFontFileName, kSmallFontFileName}) {
    if (const std::optional<ErrorNumber> refusal = platform::ReplaceRefusal(name)) {
      out += std::string(name) + ": " + FatalText(*refusal) + "\n";
      return refusal;
    }
  }
  return std::nullopt;
}

}  // namespace

// names must be sorted already, since an icon's index is its slot. Each file is judged even after
// the run has ended, because its warnings are still wanted; only its verdict is replaced. With
// five icons and a fatal error at the second, reports 3 to 5 say "not reached". A count of 0 gives
// an empty list.
std::vector<IconReport> JudgeIcons(const IconNameList& names, std::int16_t count,
                                   const DosDirectory& directory,
                                   const std::string& checkedDirectory) {
  std::vector<IconReport> reports;
  bool ended = false;
  for (std::int16_t i = 0; i < count; ++i) {
    const std::string_view name12 = AsText(names[static_cast<std::size_t>(i)]);
    const std::string dosName(WithoutTrailingBlanks(name12));
    // The path is built from the full-width name, while the report carries the copy without
    // trailing blanks.
    const std::string hostName = HostPathFor(MakeFullDosPath(name12), directory);
    IconReport report = JudgeIcon(dosName, hostName, checkedDirectory);
    if (ended) {
      // Never opened by the converter; its warnings still tell what it is.
      report.verdict = "not reached";
      // An error of its own is dropped too, so at most one report carries a fatal error: the one
      // that ends the run.
      report.fatal.reset();
      report.refused = false;
      report.pixels.reset();
      reports.push_back(std::move(report));
      continue;
    }
    // An icon that already failed to open keeps that error. i counts from 0, so the first to get
    // here is the thirteenth icon, and it sets ended for the rest.
    if (!report.fatal && i >= kIconSlots) {
      report.pixels.reset();
      // Loaded like any other, then its capture finds no thirteenth slot.
      report.fatal = ErrorNumber::IllegalFunctionCall;
      report.verdict = "fatal: the run would end with " + std::string(ErrorText(*report.fatal)) +
                       " at the 13th icon; no font file would be written";
    }
    ended = report.fatal.has_value();
    reports.push_back(std::move(report));
  }
  return reports;
}

int RunCheck(const std::string& directoryName) {
  // The current directory stays changed afterwards, so directoryName serves only as text from here
  // on. Failing to enter gives status 1, not the error's number.
  if (const std::optional<ErrorNumber> error = platform::ChangeCurrentDirectory(directoryName)) {
    Complain(directoryName, ErrorText(*error));
    return kExitProblem;
  }
  // A folder that may be entered but not listed ends check as it ends the run, with the
  // folder named.
  if (const std::optional<ErrorNumber> refusal = platform::ListingRefusal()) {
    Complain(directoryName, ErrorText(*refusal));
    return static_cast<int>(*refusal);
  }
  const auto names = std::make_unique<IconNameList>();
  DosDirectory directory;
  const std::int16_t count = CollectIconNames(*names, directory);
  // Must come before JudgeIcons, which takes the order of the list as the slot order.
  SortIconNames(*names, count);
  if (count == 0) {
    // Status 1 whether or not the line got out.
    static_cast<void>(
        Say("no icons: bmpzarn would say \"I couldent find any Icons!\" and write no font file\n"));
    return kExitProblem;
  }

  const std::vector<IconReport> reports = JudgeIcons(*names, count, directory, directoryName);
  std::optional<ErrorNumber> fatal;
  // reports.size() means that no icon ended the run. With exactly twelve good icons this is 12,
  // the thirteenth icon's index, so the test for the thirteenth-icon warning needs count as well.
  std::size_t fatalAt = reports.size();
  std::size_t refused = 0;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    if (!fatal && reports[i].fatal) {
      fatal = reports[i].fatal;
      fatalAt = i;
    }
    refused += reports[i].refused ? 1 : 0;
  }

  std::string out;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    out += IconLine(i + 1, reports[i]);
  }
  if (!fatal) {
    // Asked only when every icon got through, as a run that ended earlier never comes to its save.
    // A refusal's line lands between the icon lines and the warnings, and fatalAt stays as it was.
    fatal = SaveVerdict(out);
  }
  std::size_t warnings = 0;
  for (const IconReport& report : reports) {
    for (const std::string& warning : report.warnings) {
      out += "warning: " + PrintableText(report.hostName) + ": " + warning + "\n";
      ++warnings;
    }
  }
  std::vector<SlotFacts> slots;
  for (const IconReport& report : reports) {
    // The entries point into reports, which must not change while slots is in use. An icon without
    // pixels still gets an entry with null, so positions match the slots.
    slots.push_back({report.dosName, report.hostName, report.pixels ? &*report.pixels : nullptr});
  }
  for (const std::string& warning : IconSetWarnings(slots)) {
    out += "warning: " + warning + "\n";
    ++warnings;
  }
  // Only where the thirteenth icon is what ends the run: an earlier end never reaches it.
  if (count > kIconSlots && fatalAt == kIconSlots) {
    std::string text = "warning: more than twelve icons (" + std::to_string(count) +
                       "): " + PrintableText(reports[kIconSlots].hostName) +
                       " ends the run with \"" +
                       std::string(ErrorText(ErrorNumber::IllegalFunctionCall)) + "\"";
    // With fifteen icons the thirteenth is named as the one that ends the run, and this adds ",
    // never reaching " before the fourteenth and ", " before the fifteenth. With thirteen it adds
    // nothing.
    for (std::size_t i = kIconSlots + 1; i < reports.size(); ++i) {
      text +=
          (i == kIconSlots + 1 ? ", never reaching " : ", ") + PrintableText(reports[i].hostName);
    }
    out += text + "; no font file will be written\n";
    ++warnings;
  }
  if (fatal) {
    out += "bmpzarn would end with \"" + std::string(ErrorText(*fatal)) + "\" (exit status " +
           std::to_string(static_cast<int>(*fatal)) + ") and write no font file\n";
  } else {
    out += "bmpzarn would convert " + std::to_string(reports.size() - refused) + " of " +
           std::to_string(reports.size()) + " icons (" + std::to_string(refused) +
           " refused) and write ZarnBig.fnt and ZarnSmal.fnt\n";
  }
  // A report that could not be written gives status 1, even when a fatal error was found.
  if (!Say(out)) {
    return kExitProblem;
  }
  if (fatal) {
    return static_cast<int>(*fatal);
  }
  // A refusal counts even without a warning: twelve icons with one refused read "11 of 12" and
  // give status 1.
  return warnings == 0 && refused == 0 ? kExitOk : kExitProblem;
}

namespace {

// ParseArguments has already turned away a second directory, as the command keeps the default
// limit of one positional.
int CheckFromArguments(const ParsedArguments& arguments) {
  return RunCheck(arguments.positionals.empty() ? "." : arguments.positionals.front());
}

}  // namespace

// leastPositionals stays 0, which makes DIR optional and shows it as "[DIR]" in the help.
const Command kCheckCommand = {
    .name = "check",
    .summary = "What bmpzarn would do in DIR, and warnings",
    .positional = "DIR",
    .positionalHelp = "the icon directory (default: the current one)",
    .statuses = kCheckStatuses,
    .run = CheckFromArguments,
};

}  // namespace zarn::zarnfont
