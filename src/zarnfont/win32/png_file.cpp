#include "zarnfont/png_file.h"

#include <objbase.h>
#include <wincodec.h>
#include <windows.h>

// Windows has no libpng to link statically, but every Windows has the Imaging Component's PNG
// encoder: the sheet goes to it as 8-bit grey pixels and comes back as the file's bytes.
namespace zarn::zarnfont {

namespace {

// Releases a COM object at the end of its scope.
template <typename T>
class Held {
 public:
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object_ != nullptr) {
      object_->Release();
    }
  }
  T** Out() { return &object_; }
  T* operator->() const { return object_; }
  T* Get() const { return object_; }

 private:
  T* object_ = nullptr;
};

// COM for this thread, for as long as the encoding takes; a thread that already has it keeps it.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_)) {
      CoUninitialize();
    }
  }
  // Also fine: COM set up earlier on this thread in the other apartment kind.
  bool Usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

bool Encode(const Sheet& sheet, IStream* stream) {
  Held<IWICImagingFactory> factory;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  const auto width = static_cast<UINT>(sheet.widthPx);
  const auto height = static_cast<UINT>(sheet.heightPx);
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(factory.Out()))) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(width, height)) || FAILED(frame->SetPixelFormat(&format))) {
    return false;
  }
  // An encoder that cannot keep grey would turn the pixels into something else: refused.
  if (format != GUID_WICPixelFormat8bppGray) {
    return false;
  }
  auto* pixels = const_cast<BYTE*>(sheet.gray.data());
  return SUCCEEDED(frame->WritePixels(height, width, width * height, pixels)) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

std::vector<std::uint8_t> StreamBytes(IStream* stream) {
  HGLOBAL memory = nullptr;
  STATSTG status{};
  if (FAILED(GetHGlobalFromStream(stream, &memory)) ||
      FAILED(stream->Stat(&status, STATFLAG_NONAME))) {
    return {};
  }
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
  if (bytes == nullptr) {
    return {};
  }
  std::vector<std::uint8_t> out(bytes, bytes + status.cbSize.QuadPart);
  GlobalUnlock(memory);
  return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Sheet& sheet) {
  const ComScope com;
  if (!com.Usable() || sheet.widthPx <= 0 || sheet.heightPx <= 0) {
    return {};
  }
  Held<IStream> stream;
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out())) || !Encode(sheet, stream.Get())) {
    return {};
  }
  return StreamBytes(stream.Get());
}

}  // namespace zarn::zarnfont
