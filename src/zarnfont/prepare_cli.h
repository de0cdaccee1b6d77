// zarnfont prepare's options on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "zarnfont/prepare_command.h"

namespace zarn::zarnfont {

struct PrepareArguments {
  PrepareRequest request;
  std::string lit = "dark";
  std::string fit = "scale";
  std::string sheet;
};

// Adds the prepare command, whose options fill arguments.
CLI::App* AddPrepareCommand(CLI::App& app, PrepareArguments& arguments);

// Runs it with the options as parsed.
int RunPrepareCommand(PrepareArguments& arguments);

}  // namespace zarn::zarnfont
