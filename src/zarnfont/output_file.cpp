/*
 * Makes output directories and saves a command's files as one set, turning a ZarnError into a
 * complaint and a plain result. ComplainIfTaken lets a caller refuse a name early, but
 * WriteOutputFiles does not lean on it: without force it saves through the call for new files
 * only.
 */
#include "zarnfont/output_file.h"

#include <algorithm>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/files/directory.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

namespace {

constexpr char kExistsAlready[] = "exists already (--force replaces it)";

bool Holds(const OutputFile& file) {
  // One byte more than expected is asked for, so that a longer file that begins with the same
  // bytes compares unequal.
  const platform::FileHead head = platform::ReadFileHead(file.name, file.bytes.size() + 1);
  return head.outcome == platform::FileHeadOutcome::Read &&
         std::equal(head.bytes.begin(), head.bytes.end(), file.bytes.begin(), file.bytes.end());
}

}  // namespace

std::optional<bool> MakeOutputDirectory(const std::string& path) {
  try {
    return platform::MakeDirectoryUnlessTaken(path);
  } catch (const ZarnError& error) {
    Complain(path, ErrorText(error.number));
    return std::nullopt;
  }
}

bool ComplainIfTaken(const std::string& name, const std::string& shownName) {
  if (!platform::NameExists(name)) {
    return false;
  }
  Complain(shownName, kExistsAlready);
  return true;
}

bool WriteOutputFiles(std::span<const OutputFile> files, bool force) {
  std::vector<std::span<const std::uint8_t>> parts;
  std::vector<platform::FileToSave> saves;
  parts.reserve(files.size());
  for (const OutputFile& file : files) {
    parts.push_back(file.bytes);
  }
  // Each save points at an entry of parts, so parts must be full before this loop and must not
  // grow after it.
  for (std::size_t i = 0; i < files.size(); ++i) {
    saves.push_back({files[i].name, {&parts[i], 1}});
  }
  try {
    if (force) {
      platform::ReplaceFilesAtomically(saves);
    } else {
      // Also where another program makes a name after the caller's check.
      platform::WriteNewFilesAtomically(saves);
    }
  } catch (const ZarnError& error) {
    // The file at fault: the first that holds something else than its new bytes (another
    // program's), else the first.
    std::size_t at = 0;
    while (at + 1 < files.size() && Holds(files[at])) {
      ++at;
    }
    // Without force, a name that exists by now is reported as taken, whatever the error's number.
    if (force || !platform::NameExists(files[at].name)) {
      Complain(files[at].shownName, ErrorText(error.number));
    } else {
      Complain(files[at].shownName, kExistsAlready);
    }
    return false;
  }
  return true;
}

}  // namespace zarn::zarnfont
