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

// The COM library, loaded only when a sheet is encoded: linked at start-up it costs every
// command the load of ole32 and what it pulls in (20-30 ms under Wine), and only export needs it.
struct ComLibrary {
  HMODULE module = nullptr;
  decltype(&CoInitializeEx) initialize = nullptr;
  decltype(&CoUninitialize) uninitialize = nullptr;
  decltype(&CoCreateInstance) createInstance = nullptr;
  decltype(&CreateStreamOnHGlobal) createStream = nullptr;
  decltype(&GetHGlobalFromStream) memoryOfStream = nullptr;
};

template <typename Function>
void Find(HMODULE module, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// From the system folder only, so that no ole32.dll beside the program or in the current folder
// is taken.
ComLibrary LoadComLibrary() {
  ComLibrary com;
  com.module = LoadLibraryExW(L"ole32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (com.module == nullptr) {
    return com;
  }
  Find(com.module, "CoInitializeEx", com.initialize);
  Find(com.module, "CoUninitialize", com.uninitialize);
  Find(com.module, "CoCreateInstance", com.createInstance);
  Find(com.module, "CreateStreamOnHGlobal", com.createStream);
  Find(com.module, "GetHGlobalFromStream", com.memoryOfStream);
  return com;
}

// COM for this thread, for as long as the encoding takes; a thread that already has it keeps it.
// The library stays loaded to the end of the process, as the encoder's own code may still run.
class ComScope {
 public:
  explicit ComScope(const ComLibrary& com)
      : com_(com),
        result_(com.initialize != nullptr ? com.initialize(nullptr, COINIT_MULTITHREADED)
                                          : E_FAIL) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (SUCCEEDED(result_) && com_.uninitialize != nullptr) {
      com_.uninitialize();
    }
  }
  // Also fine: COM set up earlier on this thread in the other apartment kind.
  bool Usable() const {
    return (SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE) &&
           com_.createInstance != nullptr && com_.createStream != nullptr &&
           com_.memoryOfStream != nullptr;
  }

 private:
  const ComLibrary& com_;
  HRESULT result_;
};

bool Encode(const ComLibrary& com, const Sheet& sheet, IStream* stream) {
  Held<IWICImagingFactory> factory;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  const auto width = static_cast<UINT>(sheet.widthPx);
  const auto height = static_cast<UINT>(sheet.heightPx);
  WICPixelFormatGUID format = GUID_WICPixelFormat8bppGray;
  if (FAILED(com.createInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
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

std::vector<std::uint8_t> StreamBytes(const ComLibrary& com, IStream* stream) {
  HGLOBAL memory = nullptr;
  STATSTG status{};
  if (FAILED(com.memoryOfStream(stream, &memory)) ||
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
  static const ComLibrary com = LoadComLibrary();
  const ComScope scope(com);
  if (!scope.Usable() || sheet.widthPx <= 0 || sheet.heightPx <= 0) {
    return {};
  }
  Held<IStream> stream;
  if (FAILED(com.createStream(nullptr, TRUE, stream.Out())) || !Encode(com, sheet, stream.Get())) {
    return {};
  }
  return StreamBytes(com, stream.Get());
}

}  // namespace zarn::zarnfont
