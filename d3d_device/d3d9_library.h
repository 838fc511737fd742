#pragma once

#include <windows.h>

#include <d3d9.h>
#include <wrl/client.h>

// Direct3D 9 reached at run time, not through an import of the program: where the system
// has no d3d9.dll (Windows Server Core, a Wine prefix with it switched off), the loader
// would refuse the program before it starts, with nothing on the screen; this way the
// program starts and says itself that it cannot draw.
namespace d3d_device {

// Owns the loaded d3d9.dll. It must outlive every Direct3D object made through it.
class D3d9Library {
 public:
  D3d9Library() = default;
  ~D3d9Library();
  D3d9Library(const D3d9Library&) = delete;
  D3d9Library& operator=(const D3d9Library&) = delete;

  // Loads d3d9.dll on the first call and makes its IDirect3D9 (Direct3DCreate9); null when
  // the DLL or its entry is missing, or Direct3D 9 cannot be had.
  //
  // The DLL is looked for beside the program, then in the system folder, never in the
  // current folder or along PATH: a d3d9.dll that a user (or a test) put beside the
  // program is taken, as the import did before; one lying in whatever folder the program
  // was started from is not.
  Microsoft::WRL::ComPtr<IDirect3D9> CreateDirect3D();

 private:
  HMODULE m_module = nullptr;
};

}  // namespace d3d_device
