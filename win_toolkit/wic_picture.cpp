#include "win_toolkit/wic_picture.h"

#include <cstring>

namespace win_toolkit {
namespace {

using Microsoft::WRL::ComPtr;

// Larger pictures are refused rather than allocated: the program's are at most 400 x 225.
constexpr UINT kMaxPictureSide = 8192;

// A 32-bit top-down DIB section of width x height; `bits` receives its pixel memory.
UniqueBitmap CreateDibSection(int width, int height, void** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // negative: the first row is the top one
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  ScreenDc screen;
  return UniqueBitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

UniqueBitmap BitmapOfPixels(const Picture& picture, const std::vector<std::uint8_t>& pixels) {
  if (picture.width <= 0 || picture.height <= 0) return {};
  void* bits = nullptr;
  UniqueBitmap bitmap = CreateDibSection(picture.width, picture.height, &bits);
  if (!bitmap || bits == nullptr) return {};
  std::memcpy(bits, pixels.data(), pixels.size());
  GdiFlush();  // the section's memory is complete before GDI draws from it
  return bitmap;
}

}  // namespace

ComApartment::ComApartment() {
  // S_FALSE: already initialised on this thread, which still has to be balanced.
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  m_initialised = SUCCEEDED(result);
}

ComApartment::~ComApartment() {
  if (m_initialised) CoUninitialize();
}

PictureDecoder::PictureDecoder() {
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&m_factory)))) {
    m_factory.Reset();
  }
}

std::optional<Picture> PictureDecoder::Decode(std::span<const unsigned char> bytes) const {
  if (!m_factory || bytes.empty() || bytes.size() > MAXDWORD) return std::nullopt;
  ComPtr<IWICStream> stream;
  // WIC only reads the memory, although its signature asks for a writable pointer.
  if (FAILED(m_factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()),
                                          static_cast<DWORD>(bytes.size())))) {
    return std::nullopt;
  }
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(m_factory->CreateDecoderFromStream(stream.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(m_factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return std::nullopt;
  }
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 ||
      width > kMaxPictureSide || height > kMaxPictureSide) {
    return std::nullopt;
  }
  Picture picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.bgra.resize(static_cast<std::size_t>(width) * height * 4);
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(picture.bgra.size()),
                                   picture.bgra.data()))) {
    return std::nullopt;
  }
  return picture;
}

std::vector<std::uint8_t> PremultipliedBgra(const Picture& picture) {
  std::vector<std::uint8_t> pixels(picture.bgra);
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned alpha = pixels[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * alpha + 127) / 255);
    }
  }
  return pixels;
}

UniqueBitmap PremultipliedBitmap(const Picture& picture) {
  return BitmapOfPixels(picture, PremultipliedBgra(picture));
}

UniqueIcon IconFromPicture(const Picture& picture) {
  // A 32-bit colour bitmap carries the icon's alpha itself (straight, as icons want it);
  // the mask is all zeros and not used for drawing.
  UniqueBitmap colour = BitmapOfPixels(picture, picture.bgra);
  if (!colour) return {};
  // Monochrome rows are padded to 16 bits.
  const std::vector<std::uint8_t> zeros(
      static_cast<std::size_t>((picture.width + 15) / 16) * 2 * picture.height, 0);
  UniqueBitmap mask(CreateBitmap(picture.width, picture.height, 1, 1, zeros.data()));
  if (!mask) return {};
  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmMask = mask.Get();
  info.hbmColor = colour.Get();
  return UniqueIcon(CreateIconIndirect(&info));  // copies both bitmaps
}

}  // namespace win_toolkit
