#pragma once

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "win_toolkit/win_handles.h"

namespace win_toolkit {

// A decoded picture: rows top to bottom, 4 bytes per pixel in the order blue, green, red,
// alpha, with straight (not premultiplied) alpha.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bgra;
};

// COM on the calling thread for as long as it lives (WIC needs it). A thread that has COM in
// another apartment already keeps it, and WIC works there too.
class ComApartment {
 public:
  ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;
  ~ComApartment();

 private:
  bool m_initialised = false;
};

// Decodes PNG bytes with the Windows Imaging Component. Needs COM on the thread.
class PictureDecoder {
 public:
  PictureDecoder();
  // nullopt when the bytes are no picture WIC can read, or one too large to hold.
  std::optional<Picture> Decode(std::span<const unsigned char> bytes) const;

 private:
  Microsoft::WRL::ComPtr<IWICImagingFactory> m_factory;
};

// The pixels with each colour multiplied by its alpha (rounded), as AlphaBlend wants them.
std::vector<std::uint8_t> PremultipliedBgra(const Picture& picture);

// A 32-bit top-down DIB section holding the premultiplied picture, for AlphaBlend.
UniqueBitmap PremultipliedBitmap(const Picture& picture);

// An icon of the picture's size with its per-pixel alpha.
UniqueIcon IconFromPicture(const Picture& picture);

}  // namespace win_toolkit
