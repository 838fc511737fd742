// A stand-in for a Direct3D 9 driver that skips work: built as d3d9.dll and put beside the
// program (d3d9_forwarding.h), it carries out only every 100th DrawPrimitiveUP of a device
// and drops the 99 others. The program's 100 opaque quads per frame then leave the scene's
// picture all the same, at a fraction of the work; only a count of what was drawn tells.
#include "d3d9_forwarding.h"

namespace {

using d3d9_forwarding::Patch;

constexpr unsigned kKeepOneIn = 100;

using CreateDevice = HRESULT(STDMETHODCALLTYPE*)(IDirect3D9*, UINT, D3DDEVTYPE, HWND, DWORD,
                                                 D3DPRESENT_PARAMETERS*, IDirect3DDevice9**);
using DrawPrimitiveUp = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT,
                                                    const void*, UINT);

CreateDevice g_createDevice = nullptr;
DrawPrimitiveUp g_drawPrimitiveUp = nullptr;
unsigned g_draws = 0;

HRESULT STDMETHODCALLTYPE DroppingDrawPrimitiveUp(IDirect3DDevice9* device,
                                                  D3DPRIMITIVETYPE type, UINT count,
                                                  const void* vertices, UINT stride) {
  if (g_draws++ % kKeepOneIn != 0) return D3D_OK;
  return g_drawPrimitiveUp(device, type, count, vertices, stride);
}

HRESULT STDMETHODCALLTYPE HookedCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type,
                                             HWND window, DWORD flags,
                                             D3DPRESENT_PARAMETERS* parameters,
                                             IDirect3DDevice9** device) {
  const HRESULT result = g_createDevice(d3d, adapter, type, window, flags, parameters, device);
  if (SUCCEEDED(result) && g_drawPrimitiveUp == nullptr) {
    g_drawPrimitiveUp = (*device)->lpVtbl->DrawPrimitiveUP;
    Patch(&(*device)->lpVtbl->DrawPrimitiveUP, &DroppingDrawPrimitiveUp);
  }
  return result;
}

}  // namespace

// Exported as Direct3DCreate9 (drop_d3d9_draws.def).
extern "C" IDirect3D9* WINAPI DroppingDirect3DCreate9(UINT sdkVersion) {
  IDirect3D9* d3d = d3d9_forwarding::SystemDirect3DCreate9(sdkVersion);
  if (d3d != nullptr && g_createDevice == nullptr) {
    g_createDevice = d3d->lpVtbl->CreateDevice;
    Patch(&d3d->lpVtbl->CreateDevice, &HookedCreateDevice);
  }
  return d3d;
}
