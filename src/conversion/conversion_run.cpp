#include "conversion/conversion_run.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/bitmap_loader.h"
#include "fileio/dos_text.h"
#include "screen/blocks.h"
#include "screen/canvas.h"

namespace zarn {

namespace {

constexpr std::int16_t kIconWidthPx = 64;
constexpr std::int16_t kIconHeightPx = 72;
constexpr std::int16_t kHalfCopyLeftPx = 100;
constexpr std::int16_t kHalfCopyRows = kIconHeightPx / 2;
constexpr std::int16_t kDoneRow = 3;
constexpr std::int16_t kDoneColumn = 57;

// One icon, already loaded on the canvas: the half-height copy beside it, then the small and
// the big capture into slot.
void CaptureIcon(Screen& screen, ConversionTables& tables, std::int16_t slot) {
  ScreenCanvas& canvas = screen.canvas;
  for (std::int16_t r = 0; r < kHalfCopyRows; ++r) {
    const auto sourceRow = static_cast<std::int16_t>(2 * r + 1);
    CaptureBlock(canvas, 0, sourceRow, kIconWidthPx - 1, sourceRow, tables.rowBlockBuffer, 0);
    PlaceBlock(canvas, kHalfCopyLeftPx, r, tables.rowBlockBuffer, 0, CombiningRule::Copy);
  }
  CaptureBlock(canvas, kHalfCopyLeftPx, 0, kHalfCopyLeftPx + kIconWidthPx - 1, kHalfCopyRows - 1,
               tables.smallIcons, std::int32_t{kSmallSlotWords} * slot);
  CaptureBlock(canvas, 0, 0, kIconWidthPx - 1, kIconHeightPx - 1, tables.bigIcons,
               std::int32_t{kBigSlotWords} * slot);
}

// Noted before the icon is loaded, so that a run that fails on it still names it.
IconAccount& NoteIcon(RunAccount& account, const DosDirectory& directory, const IconName& name) {
  std::string dosName(WithoutTrailingBlanks(AsText(name)));
  std::string hostName = HostNameFor(directory, dosName).value_or(std::string());
  return account.icons.emplace_back(IconAccount{std::move(dosName), std::move(hostName), {}});
}

void ConvertIcons(Screen& screen, OpenFileTable& files, ConversionTables& tables,
                  std::int16_t count, RunAccount& account) {
  SortIconNames(tables.iconNames, count);
  account.icons.reserve(static_cast<std::size_t>(count));
  for (std::int16_t i = 0; i < count; ++i) {
    const IconName name = tables.iconNames[static_cast<std::size_t>(i)];
    IconAccount& noted = NoteIcon(account, files.directory, name);
    ClearScreen(screen.canvas);
    if (const std::optional<RejectReason> refused = LoadBitmap(screen, files, AsText(name))) {
      noted.refusal = RejectReasonLine(*refused);
    }
    CaptureIcon(screen, tables, i);
    ShowProgress(screen);
  }
  // Both written before either is renamed, big first; the sweep of ended runs' temporary files
  // takes its names from the icon search's listing.
  const MemoryImage images[] = {
      {kBigFontFileName, kBigTableSegment, 0, kBigTableBytes, tables.bigIcons},
      {kSmallFontFileName, kSmallTableSegment, 0, kSmallTableBytes, tables.smallIcons}};
  std::vector<std::string_view> listed;
  listed.reserve(files.directory.entries.size());
  for (const DosNameEntry& entry : files.directory.entries) {
    listed.push_back(entry.hostName);
  }
  account.saving = true;
  SaveMemoryImages(images, &listed, &account.fontsReplaced);
  account.saving = false;
  account.fontsWritten = true;
}

}  // namespace

void RunConversion(Screen& screen, OpenFileTable& files, RunAccount& account) {
  // On the heap, so that a shortage shows as "Out of memory" rather than a stack overflow.
  const auto tables = std::make_unique<ConversionTables>();

  SetGraphicsMode(screen);
  // The listing's name mapping goes into the file table, where the loader's opens find it.
  const std::int16_t count = CollectIconNames(tables->iconNames, files.directory);
  if (count > 0) {
    ConvertIcons(screen, files, *tables, count, account);
  } else {
    ClearScreen(screen.canvas);
    SoundBell(screen);
    PrintLine(screen, "I couldent find any Icons!");
  }
  SetCursor(screen.canvas, kDoneRow, kDoneColumn);
  PrintLine(screen, "--Done--");

  CloseAllFiles(files);
  RestoreStartupMode(screen);
  account.outcome = count > 0 ? RunOutcome::Done : RunOutcome::NoIcons;
}

}  // namespace zarn
