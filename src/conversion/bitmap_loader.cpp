/*
 * Loads one icon file by opening it under kIconFileNumber and giving the bitmap judge and drawer a
 * byte source over that number. Both returns of LoadBitmap come after the files are closed, and
 * the run captures the icon's slot after either of them.
 */
#include "conversion/bitmap_loader.h"

namespace zarn {

namespace {

// The icon file under its number, read through the numbered file layer.
class NumberedFileSource final : public BitmapByteSource {
 public:
  NumberedFileSource(OpenFileTable& files, const CallSite& site) : files_(files), site_(site) {}

  void ReadAt(std::int32_t position, std::span<std::uint8_t> target) override {
    ReadBytesAt(files_, kIconFileNumber, position, target, site_);
  }
  void ReadNext(std::span<std::uint8_t> target) override {
    ReadBytesNext(files_, kIconFileNumber, target, site_);
  }

 private:
  OpenFileTable& files_;
  // Refers to the caller's site, which may be a temporary default argument, so the source must not
  // outlive the LoadBitmap call.
  const CallSite& site_;
};

void Refuse(Screen& screen, OpenFileTable& files, RejectReason reason, const CallSite& site) {
  SoundBell(screen);
  PrintLine(screen, kRefusalFirstLine);
  PrintLine(screen, RejectReasonLine(reason));
  WaitForKey(screen);
  CloseAllFiles(files, site);
}

}  // namespace

std::optional<RejectReason> LoadBitmap(Screen& screen, OpenFileTable& files,
                                       std::string_view name12, const CallSite& site) {
  OpenByteFile(files, name12, kIconFileNumber, site);
  NumberedFileSource source(files, site);
  const BitmapVerdict verdict = JudgeBitmap(source);
  if (verdict.refusal) {
    Refuse(screen, files, *verdict.refusal, site);
    return verdict.refusal;
  }
  DrawPixelRows(source, screen.canvas, verdict);
  CloseAllFiles(files, site);
  return std::nullopt;
}

}  // namespace zarn
