/*
 * Declares prepare's options for CLI11 and turns the parsed words into a PrepareRequest.
 * AddPrepareCommand binds the options to fields of arguments, so that object must outlive the
 * parse. The words of --lit, --fit and --sheet are kept as text until RunPrepareCommand, called
 * after the parse, maps them into the request and hands it to RunPrepare.
 */
#include "zarnfont/prepare_cli.h"

namespace zarn::zarnfont {

namespace {

constexpr char kPrepareFooter[] =
    "Writes NAME.bmp for each picture (NAME-01.bmp, NAME-02.bmp, .. for the cells of a sheet,\n"
    "left to right, top to bottom): 64 x 72, one bit a pixel, the form bmpzarn and check take\n"
    "with no warning. Reads PNG (any colour type and depth, interlaced, transparency), BMP (1,\n"
    "2, 4, 8, 16, 24 and 32 bits, RLE, top-down, bit fields, info headers of 12 to 124 bytes;\n"
    "not 16, 52 or 64-byte headers above 8 bits), GIF (its first frame), PNM (PBM, PGM, PPM,\n"
    "plain and raw) and JPEG, up to 8192 x 8192 pixels and 320 MiB a file. A pixel is dark\n"
    "below the threshold of its luminance (Rec. 709); a pixel less than half opaque is never\n"
    "lit. Never writes over a picture it reads, even with --force. Exit status: 0 when every\n"
    "picture gave its icons, 1 when any was refused.";

}  // namespace

// The returned subcommand belongs to app; the caller must not delete it.
CLI::App* AddPrepareCommand(CLI::App& app, PrepareArguments& arguments) {
  CLI::App* prepare = app.add_subcommand("prepare", "Any picture as an icon bmpzarn takes");
  prepare->add_option("PICTURE", arguments.request.pictures, "PNG, BMP, GIF, PNM or JPEG files")
      ->required();
  prepare->add_option("--into", arguments.request.intoDirectory,
                      "the directory to write into (default: .)");
  prepare->add_flag("--force", arguments.request.force, "replace existing icons");
  // Other words are turned away during the parse, which lets RunPrepareCommand treat whatever is
  // not "light" as dark. The same holds for --fit, where scale is what remains.
  prepare
      ->add_option("--lit", arguments.lit,
                   "which pixels are lit: dark (the default: dark ink on a light ground) or light")
      ->check(CLI::IsMember({"dark", "light"}));
  prepare
      ->add_option("--fit", arguments.fit,
                   "scale to fit by area (the default), pad (centre, no larger than 64 x 72) or "
                   "crop (centre, cut what is outside)")
      ->check(CLI::IsMember({"scale", "pad", "crop"}));
  prepare
      ->add_option("--threshold", arguments.request.rule.thresholdPercent,
                   "the luminance, in percent, below which a pixel is dark (default: 50)")
      ->check(CLI::Range(0, 100));
  prepare
      ->add_option("--sheet", arguments.sheet,
                   "COLSxROWS: cut each picture into a grid of equal cells, one icon each")
      ->check(CLI::Validator(
          [](std::string& text) {
            // This grid is thrown away: the validator only tells good from bad and leaves the text
            // as typed, to be parsed again in RunPrepareCommand.
            SheetGrid grid;
            return ParseSheetGrid(text, grid)
                       ? std::string()
                       : "--sheet takes COLSxROWS, such as 4x3, at most 99 cells";
          },
          "COLSxROWS"));
  prepare->footer(kPrepareFooter);
  return prepare;
}

int RunPrepareCommand(PrepareArguments& arguments) {
  PrepareRequest& request = arguments.request;
  request.rule.lit =
      arguments.lit == "light" ? picture::LitPixels::Light : picture::LitPixels::Dark;
  request.rule.fit = arguments.fit == "pad"    ? picture::IconFit::Pad
                     : arguments.fit == "crop" ? picture::IconFit::Crop
                                               : picture::IconFit::Scale;
  // Without --sheet the request keeps its default grid. The result needs no test, as the validator
  // has passed the same text.
  if (!arguments.sheet.empty()) {
    ParseSheetGrid(arguments.sheet, request.sheet);
  }
  return RunPrepare(request);
}

}  // namespace zarn::zarnfont
