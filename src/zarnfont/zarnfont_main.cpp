// zarnfont: see, check, extract and export what bmpzarn's icon fonts hold.
#include <CLI/CLI.hpp>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/atomic_file.h"
#include "platform/process/signals.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/stream_console.h"
#include "zarnfont/check_command.h"
#include "zarnfont/export_command.h"
#include "zarnfont/extract_command.h"
#include "zarnfont/font_input.h"
#include "zarnfont/info_command.h"
#include "zarnfont/option_values.h"
#include "zarnfont/show_command.h"

namespace {

using namespace zarn::zarnfont;

constexpr char kCheckStatuses[] =
    "Exit status: 0 when every icon converts with no warning, 1 when there are warnings or\n"
    "refusals, the error's number (for example 5, Illegal function call, for a thirteenth\n"
    "icon) when bmpzarn's run would end with a fatal error.";

constexpr int kMostScale = 8;

// CLI11's reason, first line only, and a pointer to the help.
int BadUsage(const CLI::ParseError& error) {
  std::string reason = error.what();
  reason = reason.substr(0, reason.find('\n'));
  Complain(reason + " (zarnfont --help lists the commands)");
  return kExitBadUsage;
}

int Run(int argc, char** argv) {
  CLI::App app{"See, check, extract and export what bmpzarn's icon fonts hold.", "zarnfont"};
  app.set_version_flag("--version", "zarnfont " ZARNFONT_VERSION);
  app.require_subcommand(1, 1);

  std::vector<std::string> infoFiles = kDefaultFontFiles;
  CLI::App* info = app.add_subcommand("info", "Header fields and slots of font files");
  info->add_option("FILE", infoFiles, "font files (default: ZarnBig.fnt ZarnSmal.fnt)");

  std::vector<std::string> showFiles = kDefaultFontFiles;
  CLI::App* show = app.add_subcommand("show", "The slots as pictures (text lines into a pipe)");
  show->add_option("FILE", showFiles, "font files (default: ZarnBig.fnt ZarnSmal.fnt)");

  std::string checkDirectory = ".";
  CLI::App* check = app.add_subcommand("check", "What bmpzarn would do in DIR, and warnings");
  check->add_option("DIR", checkDirectory, "the icon directory (default: the current one)");
  check->footer(kCheckStatuses);

  std::string extractFile = "ZarnBig.fnt";
  std::optional<std::string> extractInto;
  bool force = false;
  CLI::App* extract =
      app.add_subcommand("extract", "The big icons back as ICON01.BMP .. ICON12.BMP");
  extract->add_option("FILE", extractFile, "the big font file (default: ZarnBig.fnt)");
  extract->add_option("--into", extractInto,
                      "the directory to write into, made if missing (default: FILE's name with "
                      "-icons, beside it)");
  extract->add_flag("--force", force, "replace existing files, and write into any directory");
  extract->footer(
      "The icons go into a directory of their own: never FILE's directory or one that holds .bmp\n"
      "files, where bmpzarn would convert them together with the others, unless --force.");

  std::string pngFile;
  std::vector<std::string> exportFiles = kDefaultFontFiles;
  int scale = 3;
  std::string aspect = "square";
  bool replacePicture = false;
  CLI::App* exportCommand = app.add_subcommand("export", "A labelled PNG picture of both tables");
  exportCommand->add_option("--png", pngFile, "the picture to write, a new file named *.png")
      ->required()
      ->check(CLI::Validator(PictureNameProblem, ""));
  exportCommand->add_option("FILE", exportFiles, "font files (default: ZarnBig.fnt ZarnSmal.fnt)");
  exportCommand->add_flag("--force", replacePicture,
                          "replace an existing picture (never one of the font files)");
  exportCommand->add_option("--scale", scale, "picture pixels an icon pixel (default: 3)")
      ->transform(CLI::Validator(DecimalProblem, ""))
      ->check(CLI::Range(1, kMostScale));
  exportCommand
      ->add_option("--aspect", aspect,
                   "square pixels, or the tall pixels of the 640 x 200 screen on a 4:3 display")
      ->check(CLI::IsMember({"square", "screen"}));

  if (argc > 1 && argv[1][0] != '-') {
    const std::string command = argv[1];
    bool known = false;
    for (const CLI::App* sub : app.get_subcommands({})) {
      known = known || sub->get_name() == command;
    }
    if (!known) {
      Complain("unknown command \"" + command + "\" (zarnfont --help lists the commands)");
      return kExitBadUsage;
    }
  }
  // After the commands, which would inherit it.
  app.footer(std::string("check: ") + kCheckStatuses);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the command that asked for it.
    const std::vector<CLI::App*> asked = app.get_subcommands();
    Say(asked.empty() ? app.help() : asked.back()->help("zarnfont"));
    return kExitOk;
  } catch (const CLI::CallForVersion&) {
    Say(std::string("zarnfont ") + ZARNFONT_VERSION + "\n");
    return kExitOk;
  } catch (const CLI::ParseError& error) {
    return BadUsage(error);
  }

  if (info->parsed()) {
    return RunInfo(infoFiles);
  }
  if (show->parsed()) {
    return RunShow(showFiles);
  }
  if (check->parsed()) {
    return RunCheck(checkDirectory);
  }
  if (extract->parsed()) {
    return RunExtract(extractFile, extractInto, force);
  }
  return RunExport(pngFile, exportFiles, scale, aspect == "screen", replacePicture);
}

}  // namespace

int main(int argc, char** argv) {
  zarn::platform::OpenMissingStandardStreams();
  zarn::platform::SetUpProcessSignals();
  return Run(argc, argv);
}
