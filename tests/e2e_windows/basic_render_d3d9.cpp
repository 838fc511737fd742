// A stand-in for the driver Windows uses where no graphics card draws: built as d3d9.dll and
// put beside the program (d3d9_forwarding.h), it draws with the system's Direct3D 9 but
// names the adapter as Windows names its software renderer, "Microsoft Basic Render Driver"
// (PCI vendor 0x1414, device 0x008C), with no driver file named.
#include "d3d9_forwarding.h"

namespace {

using GetAdapterIdentifier = HRESULT(STDMETHODCALLTYPE*)(IDirect3D9*, UINT, DWORD,
                                                         D3DADAPTER_IDENTIFIER9*);

GetAdapterIdentifier g_getAdapterIdentifier = nullptr;

HRESULT STDMETHODCALLTYPE BasicRenderIdentifier(IDirect3D9* d3d, UINT adapter, DWORD flags,
                                                D3DADAPTER_IDENTIFIER9* identifier) {
  const HRESULT result = g_getAdapterIdentifier(d3d, adapter, flags, identifier);
  if (SUCCEEDED(result)) {
    lstrcpynA(identifier->Description, "Microsoft Basic Render Driver",
              sizeof identifier->Description);
    identifier->Driver[0] = '\0';
    identifier->VendorId = 0x1414;
    identifier->DeviceId = 0x008C;
  }
  return result;
}

}  // namespace

// Exported as Direct3DCreate9 (basic_render_d3d9.def).
extern "C" IDirect3D9* WINAPI BasicRenderDirect3DCreate9(UINT sdkVersion) {
  IDirect3D9* d3d = d3d9_forwarding::SystemDirect3DCreate9(sdkVersion);
  if (d3d != nullptr && g_getAdapterIdentifier == nullptr) {
    g_getAdapterIdentifier = d3d->lpVtbl->GetAdapterIdentifier;
    d3d9_forwarding::Patch(&d3d->lpVtbl->GetAdapterIdentifier, &BasicRenderIdentifier);
  }
  return d3d;
}
