// zarnfont export --png: both tables in one labelled picture, written as a new file (or with
// force in the place of an existing one), never over one of the font files it reads.
#pragma once

#include <string>
#include <vector>

#include "zarnfont/command_line.h"
#include "zarnfont/font_input.h"

namespace zarn::zarnfont {

struct ExportRequest {
  std::string pngFile;
  std::vector<std::string> fontFiles = kDefaultFontFiles;
  int scale = 3;              // picture pixels an icon pixel
  bool screenAspect = false;  // the tall pixels of the 640 x 200 screen on a 4:3 display
  bool force = false;         // replace an existing picture
};

int RunExport(const ExportRequest& request);

extern const Command kExportCommand;

}  // namespace zarn::zarnfont
