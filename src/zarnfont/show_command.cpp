/*
 * Loads each named font file in turn and writes its slots to standard output as one string per
 * file. At a terminal whose locale gives the braille symbols, the slots stand side by side in
 * braille; otherwise every pixel is one character. The braille layout first measures how many
 * slots fit in the window, then draws that group line by line, and both steps must take their
 * widths from the same functions or the columns drift apart. A file that does not load spoils the
 * exit status but does not stop the files after it.
 */
#include "zarnfont/show_command.h"

#include <algorithm>
#include <memory>

#include "fileio/printable_text.h"
#include "platform/streams/standard_streams.h"
#include "platform/terminal/terminal_facts.h"
#include "render/cell_symbols.h"
#include "text/braille.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

namespace {

constexpr int kDefaultColumns = 80;
constexpr int kSlotGapColumns = 2;

// shownName: the file's name as PrintableText gives it.
std::string SlotTitle(const std::string& shownName, std::size_t k, const SlotBlock& block) {
  // k counts from 0 and the title from 1, so k = 0 reads "slot 1".
  std::string title = shownName + " slot " + std::to_string(k + 1) + ": ";
  if (block.kind == SlotKind::Empty) {
    return title + "empty";
  }
  return title + std::to_string(block.widthPx) + " x " + std::to_string(block.heightRows);
}

// Anything outside the block counts as unlit, so a caller may ask for a whole braille cell at the
// edge: a block 5 pixels wide takes 3 cells, and the sixth column is answered here. The bounds
// must be tested before PixelLit is reached.
bool Lit(const SlotBlock& block, std::size_t x, std::size_t y) {
  return block.kind != SlotKind::Empty && x < block.widthPx && y < block.heightRows &&
         PixelLit(block, x, y);
}

// Line `line` (counted in braille rows) of a slot drawn widthCells wide; an empty slot and the
// rows below a short block are blank.
void AppendBrailleLine(std::string& out, const SlotBlock& block, std::size_t line,
                       std::size_t widthCells) {
  for (std::size_t cell = 0; cell < widthCells; ++cell) {
    std::uint8_t bits = 0;
    for (std::size_t r = 0; r < kBrailleDotRows; ++r) {
      for (std::size_t c = 0; c < kBrailleDotColumns; ++c) {
        if (Lit(block, cell * kBrailleDotColumns + c, line * kBrailleDotRows + r)) {
          bits |= kBrailleDotBit[r][c];
        }
      }
    }
    AppendBraille(out, bits);
  }
}

// Rounds up, so 5 pixels give (5 + 1) / 2 = 3 cells. An empty slot keeps the width of a normal
// icon and so holds its place in the row.
std::size_t CellsWide(const SlotBlock& block) {
  const std::size_t width = block.kind == SlotKind::Empty ? kIconBlockWidthPx : block.widthPx;
  return std::max<std::size_t>(1, (width + kBrailleDotColumns - 1) / kBrailleDotColumns);
}

// Rounds up like the width: 10 pixel rows give (10 + 3) / 4 = 3 lines. An empty slot has no height
// of its own and takes the one expected for the table.
std::size_t LinesHigh(const SlotBlock& block, FontTableKind table) {
  const std::size_t height =
      block.kind == SlotKind::Empty ? ExpectedHeightOf(table) : block.heightRows;
  return (height + kBrailleDotRows - 1) / kBrailleDotRows;
}

std::string SlotLabel(std::size_t k, const SlotBlock& block) {
  std::string label = "slot " + std::to_string(k + 1);
  if (block.kind == SlotKind::Empty) {
    label += " empty";
  } else if (block.kind == SlotKind::OtherBlock) {
    label += " " + std::to_string(block.widthPx) + "x" + std::to_string(block.heightRows);
  }
  return label;
}

// The columns a slot takes: its picture, or its label where that is wider.
std::size_t ColumnsOf(std::size_t k, const SlotBlock& block) {
  // The label is plain ASCII, so its size in bytes is also its width in columns.
  return std::max(CellsWide(block), SlotLabel(k, block).size());
}

// "<name> slot <k>: <w> x <h>" (or ": empty"), then every pixel row in full.
std::string SlotsAsText(const std::string& name, const FontFile& font) {
  const std::string shownName = PrintableText(name);
  std::string out;
  for (std::size_t k = 0; k < font.slots.size(); ++k) {
    const SlotBlock& block = font.slots[k];
    out += SlotTitle(shownName, k, block) + "\n";
    if (block.kind == SlotKind::Empty) {
      continue;
    }
    for (std::size_t y = 0; y < block.heightRows; ++y) {
      for (std::size_t x = 0; x < block.widthPx; ++x) {
        // No bounds test is needed here, as both loops stay inside the block.
        out += PixelLit(block, x, y) ? kLitChar : kUnlitChar;
      }
      out += '\n';
    }
  }
  return out;
}

// Each 2 x 4 pixels one braille character, as many slots a row as fit in columns.
std::string SlotsAsBraille(const std::string& name, const FontFile& font, int columns) {
  std::string out = PrintableText(name) + ": the " + TableNameOf(font.table) + " table\n";
  // Raised to at least 1 before the cast, as a negative number would become a huge unsigned limit.
  const std::size_t limit = static_cast<std::size_t>(std::max(columns, 1));
  std::size_t k = 0;
  while (k < font.slots.size()) {
    // As many slots as fit beside each other; always at least one.
    std::size_t end = k;
    std::size_t used = 0;
    while (end < font.slots.size()) {
      const std::size_t wide = ColumnsOf(end, font.slots[end]);
      // The gap is counted only between slots. With a limit of 80 and slots 16 wide, used grows
      // 16, 34, 52, 70; a fifth slot would need 88, so the row ends at four.
      const std::size_t need = used == 0 ? wide : used + kSlotGapColumns + wide;
      // The first slot is taken even when it is wider than the limit. Without the test of used,
      // end would stay at k and the outer loop would never finish.
      if (used != 0 && need > limit) {
        break;
      }
      used = need;
      ++end;
    }
    std::size_t lines = 0;
    for (std::size_t i = k; i < end; ++i) {
      lines = std::max(lines, LinesHigh(font.slots[i], font.table));
    }
    // Runs one pass more than the tallest slot has lines, because of the labels; the picture lines
    // are therefore drawn with line - 1.
    for (std::size_t line = 0; line <= lines; ++line) {  // line 0: the labels
      std::string row;
      for (std::size_t i = k; i < end; ++i) {
        const SlotBlock& block = font.slots[i];
        const std::size_t wide = ColumnsOf(i, block);
        if (line == 0) {
          std::string label = SlotLabel(i, block);
          label.resize(wide, ' ');
          row += label;
        } else {
          AppendBrailleLine(row, block, line - 1, CellsWide(block));
          // The padding is worked out in cells, not from the length of row, as a braille character
          // is several bytes long in UTF-8.
          row.append(wide - CellsWide(block), ' ');
        }
        if (i + 1 < end) {
          row.append(kSlotGapColumns, ' ');
        }
      }
      // For a row of spaces alone the search gives npos, and npos + 1 wraps to 0, so the whole row
      // is erased.
      row.erase(row.find_last_not_of(' ') + 1);
      out += row + "\n";
    }
    k = end;
  }
  return out;
}

}  // namespace

int RunShow(const std::vector<std::string>& files) {
  const bool terminal = platform::IsTerminal(platform::kStandardOutput) &&
                        platform::SymbolsForLocale() == CellSymbolSet::Braille;
  const int columns = platform::WindowColumns(platform::kStandardOutput).value_or(kDefaultColumns);
  int status = kExitOk;
  for (const std::string& name : files) {
    const std::unique_ptr<FontFile> font = LoadFontFile(name);
    if (!font) {
      // The failure is kept in status, so a later file that loads well does not hide it.
      status = kExitProblem;
      continue;
    }
    // A failed write ends the command at once, unlike a file that does not load.
    if (!Say(terminal ? SlotsAsBraille(name, *font, columns) : SlotsAsText(name, *font))) {
      return kExitProblem;
    }
  }
  return status;
}

namespace {

int ShowFromArguments(const ParsedArguments& arguments) {
  return RunShow(arguments.positionals.empty() ? kDefaultFontFiles : arguments.positionals);
}

}  // namespace

const Command kShowCommand = {
    .name = "show",
    .summary = "The slots as pictures (text lines into a pipe)",
    .positional = "FILE",
    .positionalHelp = "font files (default: ZarnBig.fnt ZarnSmal.fnt)",
    .mostPositionals = kAnyCount,
    .run = ShowFromArguments,
};

}  // namespace zarn::zarnfont
