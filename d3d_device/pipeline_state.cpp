#include "d3d_device/d3d_bench_device.h"

// Drawing: the clear, the quad pass and its state, the quads. Every setting is issued each
// time, even when it changes nothing: that is part of the work a frame measures.
namespace d3d_device {

// Texture colour and alpha alone, point sampling, no multisampling (texture stage 0).
void D3dBenchDevice::ApplyDefaultState() {
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // The device is made for hardware or software vertex processing alone, which it cannot
  // change; the quads are pre-transformed anyway. Refused without harm.
  m_device->SetSoftwareVertexProcessing(FALSE);
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  m_device->SetRenderState(D3DRS_MULTISAMPLEANTIALIAS, FALSE);
}

void D3dBenchDevice::ClearSurface(std::uint32_t colour) {
  if (!m_open) return;
  // 0x00BBGGRR to the device's 0x00RRGGBB, alpha 0.
  const D3DCOLOR deviceColour =
      ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
  m_device->Clear(0, nullptr, D3DCLEAR_TARGET, deviceColour, 0.0f, 0);
}

bool D3dBenchDevice::BeginQuadPass(bool bilinear) {
  if (!m_open) return false;
  if (!m_sceneOpen) {
    if (FAILED(m_device->BeginScene())) return false;
    m_sceneOpen = true;
  }
  m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // The scene stays open when the format is refused; presenting closes it.
  if (FAILED(m_device->SetFVF(kQuadVertexFormat))) return false;
  m_device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  m_device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  m_device->SetSoftwareVertexProcessing(TRUE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  m_device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  if (bilinear) {
    m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
  }
  return true;
}

void D3dBenchDevice::DrawQuad(int texture, int x, int y, int width, int height,
                              std::uint8_t opacity) {
  const auto it = m_textures.find(texture);
  if (!m_open || it == m_textures.end()) return;
  // Pixel centres lie on integer coordinates: corners half a pixel up and left make the
  // quad cover exactly pixels x..x+width-1 by y..y+height-1, texel grid on pixel grid.
  const float left = -0.5f + static_cast<float>(x);
  const float top = -0.5f + static_cast<float>(y);
  const float right = (static_cast<float>(width) - 0.5f) + static_cast<float>(x);
  const float bottom = (static_cast<float>(height) - 0.5f) + static_cast<float>(y);
  const std::uint32_t colour = 0x00FFFFFFu | (std::uint32_t{opacity} << 24);
  // Top-left, top-right, bottom-left, bottom-right: a strip of (0, 1, 2) and (1, 3, 2),
  // both clockwise on the screen, which the default culling keeps.
  m_vertices[0] = {left, top, 0.0f, 1.0f, colour, 0.0f, 0.0f};
  m_vertices[1] = {right, top, 0.0f, 1.0f, colour, 1.0f, 0.0f};
  m_vertices[2] = {left, bottom, 0.0f, 1.0f, colour, 0.0f, 1.0f};
  m_vertices[3] = {right, bottom, 0.0f, 1.0f, colour, 1.0f, 1.0f};
  m_device->SetTexture(0, it->second.texture.Get());
  m_device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, m_vertices, sizeof(QuadVertex));
}

void D3dBenchDevice::EndQuadPass() {
  if (!m_open) return;
  ApplyDefaultState();
  m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  m_device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
}

}  // namespace d3d_device
