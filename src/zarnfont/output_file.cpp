#include "zarnfont/output_file.h"

#include "platform/files/atomic_file.h"
#include "platform/files/read_only_file.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

namespace {

constexpr char kExistsAlready[] = "exists already (--force replaces it)";

}  // namespace

bool ComplainIfTaken(const std::string& name, const std::string& shownName) {
  if (!platform::NameExists(name)) {
    return false;
  }
  Complain(shownName, kExistsAlready);
  return true;
}

bool WriteOutputFile(const std::string& name, const std::string& shownName,
                     std::span<const std::span<const std::uint8_t>> parts, bool force) {
  try {
    if (force) {
      platform::ReplaceFileAtomically(name, parts);
    } else {
      // Also where another program makes the name after the caller's check.
      platform::WriteNewFileAtomically(name, parts);
    }
  } catch (const ZarnError& error) {
    if (force || !platform::NameExists(name)) {
      Complain(shownName, ErrorText(error.number));
    } else {
      Complain(shownName, kExistsAlready);
    }
    return false;
  }
  return true;
}

}  // namespace zarn::zarnfont
