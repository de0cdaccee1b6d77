/*
 * Carries the commands' text to the two output streams and turns a path into a parsed font. Say
 * and FinishOutput both judge their write through Delivered, so they complain in the same cases.
 * LoadFontFile reports its failures through the two-part Complain, which builds on the one-part
 * form.
 */
#include "zarnfont/font_input.h"

#include "fileio/printable_text.h"
#include "platform/files/read_only_file.h"
#include "platform/streams/standard_streams.h"

namespace zarn::zarnfont {

namespace {

// Only Refused earns a complaint; an outcome that is neither Refused nor Written returns false
// silently.
bool Delivered(const platform::WriteResult& result) {
  if (result.outcome == platform::WriteOutcome::Refused) {
    Complain("standard output: " + std::string(ErrorText(result.error)));
  }
  return result.outcome == platform::WriteOutcome::Written;
}

}  // namespace

bool Say(std::string_view text) {
  return Delivered(platform::WriteAll(platform::kStandardOutput, text));
}

// A failed finish replaces the status whatever it was, so even kExitBadUsage becomes kExitProblem.
int FinishOutput(int status) {
  return Delivered(platform::FinishWriting(platform::kStandardOutput)) ? status : kExitProblem;
}

void Complain(std::string_view problem) {
  platform::WriteAllOrGiveUp(2, "zarnfont: " + std::string(problem) + "\n");
}

// Only the name goes through PrintableText; the problem text is written as given.
void Complain(std::string_view name, std::string_view problem) {
  Complain(PrintableText(name) + ": " + std::string(problem));
}

std::unique_ptr<FontFile> LoadFontFile(const std::string& path) {
  const platform::FileHead head = platform::ReadFileHead(path, kFontFileReadLimitBytes);
  switch (head.outcome) {
    case platform::FileHeadOutcome::Missing: Complain(path, "no such file"); return nullptr;
    case platform::FileHeadOutcome::NotRegular:
      Complain(path, "not a regular file");
      return nullptr;
    case platform::FileHeadOutcome::Refused: Complain(path, ErrorText(head.error)); return nullptr;
    case platform::FileHeadOutcome::Read: break;
  }
  auto font = std::make_unique<FontFile>();
  // The read stops at a limit, so the file's size is passed beside the bytes.
  const FontFileReading reading = ReadFontFile(head.bytes, head.sizeBytes, *font);
  if (!reading.ok) {
    Complain(path, "not a font file: " + reading.problem);
    return nullptr;
  }
  return font;
}

}  // namespace zarn::zarnfont
