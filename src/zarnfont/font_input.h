// zarnfont's reading of font files and its two output streams.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fontfile/font_file_reader.h"

namespace zarn::zarnfont {

inline constexpr int kExitOk = 0;
inline constexpr int kExitProblem = 1;
inline constexpr int kExitBadUsage = 2;

// The font files a command reads when it is given none.
inline const std::vector<std::string> kDefaultFontFiles = {"ZarnBig.fnt", "ZarnSmal.fnt"};

// Standard output. False when not every byte got there, after a complaint unless the reader
// went away (as after "| head"): the command then stops with kExitProblem.
[[nodiscard]] bool Say(std::string_view text);
// The last check on standard output, once the command is done: its status, or kExitProblem
// after a complaint where a failed write shows only now.
int FinishOutput(int status);
void Complain(std::string_view problem);  // "zarnfont: <problem>" on standard error
void Complain(std::string_view name, std::string_view problem);  // "zarnfont: <name>: ..."

// The font file at path, or nullptr after a complaint naming the file and what is wrong.
std::unique_ptr<FontFile> LoadFontFile(const std::string& path);

}  // namespace zarn::zarnfont
