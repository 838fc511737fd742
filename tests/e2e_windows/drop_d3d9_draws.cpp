// A stand-in for a Direct3D 9 driver that skips work: built as d3d9.dll and put beside the
// program (d3d9_forwarding.h), it carries out only every 100th DrawPrimitiveUP of a device
// and drops the 99 others. The program's 100 opaque quads per frame then leave the scene's
// picture all the same, at a fraction of the work; only a count of what was drawn tells.
//
// Built with WHOLE_COUNTED_FRAMES=1 it stands in for a graphics card many times faster than
// Wine's Direct3D on llvmpipe instead: while an occlusion query counts a frame's work, every
// draw is carried out, so the frame the program counts after a run holds all its work and
// the program sees an undisturbed run with many blocks of frames, what the tests of the plain
// results dialog need where llvmpipe draws fewer than 20 frames a second.
#include "d3d9_forwarding.h"

namespace {

using d3d9_forwarding::Patch;

constexpr unsigned kKeepOneIn = 100;
constexpr bool kWholeCountedFrames = WHOLE_COUNTED_FRAMES;

using CreateDevice = HRESULT(STDMETHODCALLTYPE*)(IDirect3D9*, UINT, D3DDEVTYPE, HWND, DWORD,
                                                 D3DPRESENT_PARAMETERS*, IDirect3DDevice9**);
using DrawPrimitiveUp = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT,
                                                    const void*, UINT);
using CreateQuery = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DQUERYTYPE,
                                                IDirect3DQuery9**);
using Issue = HRESULT(STDMETHODCALLTYPE*)(IDirect3DQuery9*, DWORD);

CreateDevice g_createDevice = nullptr;
DrawPrimitiveUp g_drawPrimitiveUp = nullptr;
CreateQuery g_createQuery = nullptr;
Issue g_issue = nullptr;
unsigned g_draws = 0;
bool g_counting = false;  // an occlusion query is open

HRESULT STDMETHODCALLTYPE DroppingDrawPrimitiveUp(IDirect3DDevice9* device,
                                                  D3DPRIMITIVETYPE type, UINT count,
                                                  const void* vertices, UINT stride) {
  if (!g_counting && g_draws++ % kKeepOneIn != 0) return D3D_OK;
  return g_drawPrimitiveUp(device, type, count, vertices, stride);
}

// Queries of every type may share their table of methods: the type tells an occlusion query.
HRESULT STDMETHODCALLTYPE WatchedIssue(IDirect3DQuery9* query, DWORD flags) {
  if (query->lpVtbl->GetType(query) == D3DQUERYTYPE_OCCLUSION) {
    if ((flags & D3DISSUE_BEGIN) != 0) g_counting = true;
    if ((flags & D3DISSUE_END) != 0) g_counting = false;
  }
  return g_issue(query, flags);
}

HRESULT STDMETHODCALLTYPE HookedCreateQuery(IDirect3DDevice9* device, D3DQUERYTYPE type,
                                            IDirect3DQuery9** query) {
  const HRESULT result = g_createQuery(device, type, query);
  if (SUCCEEDED(result) && query != nullptr && type == D3DQUERYTYPE_OCCLUSION &&
      g_issue == nullptr) {
    g_issue = (*query)->lpVtbl->Issue;
    Patch(&(*query)->lpVtbl->Issue, &WatchedIssue);
  }
  return result;
}

HRESULT STDMETHODCALLTYPE HookedCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type,
                                             HWND window, DWORD flags,
                                             D3DPRESENT_PARAMETERS* parameters,
                                             IDirect3DDevice9** device) {
  const HRESULT result = g_createDevice(d3d, adapter, type, window, flags, parameters, device);
  if (SUCCEEDED(result) && g_drawPrimitiveUp == nullptr) {
    g_drawPrimitiveUp = (*device)->lpVtbl->DrawPrimitiveUP;
    Patch(&(*device)->lpVtbl->DrawPrimitiveUP, &DroppingDrawPrimitiveUp);
    if (kWholeCountedFrames) {
      g_createQuery = (*device)->lpVtbl->CreateQuery;
      Patch(&(*device)->lpVtbl->CreateQuery, &HookedCreateQuery);
    }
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
