#include <chrono>
#include <utility>

#include "d3d_device/d3d_bench_device.h"

// Counting one frame's work with the device's occlusion query: the samples that passed,
// which without a depth buffer are all the pixels the draws wrote. Direct3D 9 has no count
// of triangles outside its debug runtime, so only samples are counted. Asked once after a
// run, so the wait for the result costs no timed frame anything.
namespace d3d_device {

bool D3dBenchDevice::BeginWorkCount() {
  if (!m_open || !m_usable || m_workCount) return false;
  Microsoft::WRL::ComPtr<IDirect3DQuery9> query;
  // A device without occlusion queries refuses to make one: it cannot count.
  if (FAILED(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &query)) ||
      FAILED(query->Issue(D3DISSUE_BEGIN))) {
    return false;
  }
  m_workCount = std::move(query);
  return true;
}

std::optional<seams::WorkCount> D3dBenchDevice::EndWorkCount() {
  Microsoft::WRL::ComPtr<IDirect3DQuery9> query = std::move(m_workCount);
  if (!query || FAILED(query->Issue(D3DISSUE_END))) return std::nullopt;
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  DWORD samples = 0;
  for (;;) {
    // S_FALSE while the frame is still being drawn; a device lost meanwhile answers with
    // an error, and its count proves nothing.
    const HRESULT result = query->GetData(&samples, sizeof samples, D3DGETDATA_FLUSH);
    if (result == S_OK) break;
    if (result != S_FALSE || Clock::now() - start >= std::chrono::milliseconds(kWorkCountWaitMs)) {
      return std::nullopt;
    }
    Sleep(0);
  }
  seams::WorkCount count;
  count.samples = samples;
  return count;
}

}  // namespace d3d_device
