// zarnfont: see, check, extract and export what bmpzarn's icon fonts hold.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "errors/error.h"
#include "fileio/printable_text.h"
#include "platform/files/atomic_file.h"
#include "platform/process/memory_reserve.h"
#include "platform/process/signals.h"
#include "platform/streams/standard_streams.h"
#include "platform/streams/stream_console.h"
#include "zarnfont/check_command.h"
#include "zarnfont/export_command.h"
#include "zarnfont/extract_command.h"
#include "zarnfont/font_input.h"
#include "zarnfont/info_command.h"
#include "zarnfont/option_values.h"
#include "zarnfont/prepare_cli.h"
#include "zarnfont/show_command.h"

namespace {

using namespace zarn::zarnfont;
using zarn::PrintableText;

constexpr char kCheckStatuses[] =
    "Exit status: 0 when every icon converts with no warning, 1 when there are warnings or\n"
    "refusals, the error's number (for example 5, Illegal function call, for a thirteenth\n"
    "icon) when bmpzarn's run would end with a fatal error.";

constexpr int kMostScale = 8;

constexpr char kVersion[] = "zarnfont " ZARNFONT_VERSION;

// CLI11's reason, first line only, and a pointer to the help. The reason quotes arguments.
int BadUsage(const CLI::ParseError& error) {
  std::string reason = error.what();
  reason = reason.substr(0, reason.find('\n'));
  Complain(PrintableText(reason) + " (zarnfont --help lists the commands)");
  return kExitBadUsage;
}

int UnknownCommand(const std::string& command) {
  Complain("unknown command \"" + PrintableText(command) +
           "\" (zarnfont --help lists the commands)");
  return kExitBadUsage;
}

const CLI::App* CommandNamed(const CLI::App& app, const std::string& name) {
  for (const CLI::App* sub : app.get_subcommands({})) {
    if (sub->get_name() == name) {
      return sub;
    }
  }
  return nullptr;
}

// The help of the command, or of zarnfont itself (also after "help", which app.help() would
// hand the help of the help command).
int SayHelp(const CLI::App& app, const CLI::App* command) {
  const std::string text =
      command == nullptr
          ? app.get_formatter()->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal)
          : command->help(app.get_name());
  return Say(text) ? kExitOk : kExitProblem;
}

// The one end of a raised error: its text on one line, and its number as the status, as bmpzarn
// ends. The line is built in a buffer of its own, as there may be no memory left.
int EndWithError(zarn::ErrorNumber number) {
  const std::string_view text = zarn::ErrorText(number);
  std::array<char, 64> line;
  const int length = std::snprintf(line.data(), line.size(), "zarnfont: %.*s\n",
                                   static_cast<int>(text.size()), text.data());
  zarn::platform::WriteAllOrGiveUp(
      2, std::string_view(line.data(), std::min<std::size_t>(length, line.size() - 1)));
  return static_cast<int>(number);
}

int Run(int argc, char** argv) {
  CLI::App app{"See, check, extract and export what bmpzarn's icon fonts hold.", "zarnfont"};
  app.require_subcommand(0, 1);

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

  PrepareArguments prepareArguments;
  CLI::App* prepare = AddPrepareCommand(app, prepareArguments);

  std::string helpTopic;
  CLI::App* help = app.add_subcommand("help", "This help, or the help of COMMAND");
  help->add_option("COMMAND", helpTopic, "the command to explain");

  // --version after a command as well as before one.
  app.set_version_flag("--version", kVersion);
  for (CLI::App* sub : app.get_subcommands({})) {
    sub->set_version_flag("--version", kVersion);
  }
  if (argc > 1 && argv[1][0] != '-' && CommandNamed(app, argv[1]) == nullptr) {
    return UnknownCommand(argv[1]);
  }
  // After the commands, which would inherit it.
  app.footer(std::string("check: ") + kCheckStatuses);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help of the command that asked for it.
    const std::vector<CLI::App*> asked = app.get_subcommands();
    return SayHelp(app, asked.empty() ? nullptr : asked.back());
  } catch (const CLI::CallForVersion&) {
    return Say(std::string(kVersion) + "\n") ? kExitOk : kExitProblem;
  } catch (const CLI::ParseError& error) {
    return BadUsage(error);
  }

  // A bare zarnfont, and zarnfont help [COMMAND].
  if (app.get_subcommands().empty() || (help->parsed() && helpTopic.empty())) {
    return SayHelp(app, nullptr);
  }
  if (help->parsed()) {
    const CLI::App* topic = CommandNamed(app, helpTopic);
    return topic == nullptr ? UnknownCommand(helpTopic) : SayHelp(app, topic);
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
  if (prepare->parsed()) {
    return RunPrepareCommand(prepareArguments);
  }
  return RunExport(pngFile, exportFiles, scale, aspect == "screen", replacePicture);
}

}  // namespace

// Every raised error, and every allocation that fails, ends here.
int main(int argc, char** argv) {
  zarn::platform::OpenMissingStandardStreams();
  zarn::platform::SetUpProcessSignals();
  if (!zarn::platform::HoldMemoryReserve()) {
    return EndWithError(zarn::ErrorNumber::OutOfMemory);
  }
  try {
    return FinishOutput(Run(argc, argv));
  } catch (const zarn::ZarnError& error) {
    return EndWithError(error.number);
  } catch (const std::bad_alloc&) {
    return EndWithError(zarn::ErrorNumber::OutOfMemory);
  }
}
