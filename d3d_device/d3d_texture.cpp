#include <cstring>
#include <new>

#include "d3d_device/d3d_bench_device.h"

// Textures: 32-bit ARGB, one level, in the managed pool (the system keeps a copy in main
// memory, hands it to the device when first drawn and restores it after a reset). The
// texels are written straight into the locked level; the device keeps a copy of them as
// written, so that they can be read again without touching the texture.
namespace d3d_device {

namespace {

void CopyRows(const std::uint32_t* from, int fromPitchBytes, std::uint32_t* to, int toPitchBytes,
              int width, int height) {
  const auto rowBytes = static_cast<std::size_t>(width) * sizeof(std::uint32_t);
  for (int row = 0; row < height; ++row) {
    std::memcpy(reinterpret_cast<char*>(to) + static_cast<std::ptrdiff_t>(row) * toPitchBytes,
                reinterpret_cast<const char*>(from) +
                    static_cast<std::ptrdiff_t>(row) * fromPitchBytes,
                rowBytes);
  }
}

}  // namespace

bool D3dBenchDevice::CreateTexture(int texture, int width, int height) {
  if (!m_open || width <= 0 || height <= 0) return false;
  if (const auto old = m_textures.find(texture); old != m_textures.end()) {
    if (old->second.lockedBits != nullptr) old->second.texture->UnlockRect(0);
    m_textures.erase(old);
  }
  Texture made;
  made.width = width;
  made.height = height;
  if (FAILED(m_device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                                     D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made.texture,
                                     nullptr))) {
    return false;
  }
  // A new texture's content is undefined: every texel starts as 0 (black, alpha 0).
  D3DLOCKED_RECT locked{};
  if (FAILED(made.texture->LockRect(0, &locked, nullptr, 0))) return false;
  for (int row = 0; row < height; ++row) {
    std::memset(static_cast<char*>(locked.pBits) + static_cast<std::ptrdiff_t>(row) * locked.Pitch,
                0, static_cast<std::size_t>(width) * sizeof(std::uint32_t));
  }
  made.texture->UnlockRect(0);
  m_textures[texture] = std::move(made);
  return true;
}

std::span<std::uint32_t> D3dBenchDevice::LockTexture(int texture) {
  const auto it = m_textures.find(texture);
  if (it == m_textures.end()) return {};
  Texture& t = it->second;
  const auto count = static_cast<std::size_t>(t.width) * static_cast<std::size_t>(t.height);
  const int tightPitch = t.width * static_cast<int>(sizeof(std::uint32_t));
  if (t.lockedBits != nullptr) {
    return t.lockedPitch == tightPitch ? std::span<std::uint32_t>(t.lockedBits, count)
                                       : std::span<std::uint32_t>(t.texels);
  }
  // Once filled, the texels are read from the kept copy; the texture stays as it is.
  if (t.filled) return t.texels;
  D3DLOCKED_RECT locked{};
  if (FAILED(t.texture->LockRect(0, &locked, nullptr, 0))) return {};
  t.lockedBits = static_cast<std::uint32_t*>(locked.pBits);
  t.lockedPitch = locked.Pitch;
  if (t.lockedPitch == tightPitch) return {t.lockedBits, count};
  // Rows with padding between them: the caller writes a tight copy, written through at
  // unlock.
  try {
    t.texels.resize(count);
  } catch (const std::bad_alloc&) {
    t.texture->UnlockRect(0);
    t.lockedBits = nullptr;
    return {};
  }
  CopyRows(t.lockedBits, t.lockedPitch, t.texels.data(), tightPitch, t.width, t.height);
  return t.texels;
}

void D3dBenchDevice::UnlockTexture(int texture) {
  const auto it = m_textures.find(texture);
  if (it == m_textures.end()) return;
  Texture& t = it->second;
  const int tightPitch = t.width * static_cast<int>(sizeof(std::uint32_t));
  if (t.lockedBits == nullptr) {
    // Texels written into the kept copy after the first fill reach the texture too.
    if (t.filled) WriteTexels(t, t.texels.data());
    return;
  }
  t.filled = true;
  if (t.lockedPitch == tightPitch) {
    try {
      t.texels.assign(t.lockedBits,
                      t.lockedBits + static_cast<std::size_t>(t.width) * t.height);
    } catch (const std::bad_alloc&) {
      t.texels = {};
      t.filled = false;  // the texture is complete; only the kept copy is missing
    }
  } else {
    CopyRows(t.texels.data(), tightPitch, t.lockedBits, t.lockedPitch, t.width, t.height);
  }
  t.texture->UnlockRect(0);
  t.lockedBits = nullptr;
}

bool D3dBenchDevice::WriteTexels(Texture& t, const std::uint32_t* texels) {
  D3DLOCKED_RECT locked{};
  if (FAILED(t.texture->LockRect(0, &locked, nullptr, 0))) return false;
  CopyRows(texels, t.width * static_cast<int>(sizeof(std::uint32_t)),
           static_cast<std::uint32_t*>(locked.pBits), locked.Pitch, t.width, t.height);
  t.texture->UnlockRect(0);
  return true;
}

}  // namespace d3d_device
