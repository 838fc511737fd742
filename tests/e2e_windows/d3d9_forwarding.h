#pragma once

// What the d3d9.dll stand-ins share: each is put beside the program (with Wine's override
// d3d9=n,b, so that it is loaded instead of the system's), hands everything to the system's
// own d3d9.dll and points single methods of its interfaces at its own.
#define CINTERFACE
#include <windows.h>

#include <d3d9.h>

namespace d3d9_forwarding {

// Points one entry of a (read-only) table of methods somewhere else.
template <typename Method>
void Patch(Method* entry, Method replacement) {
  DWORD old = 0;
  if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) {
    *entry = replacement;
    VirtualProtect(entry, sizeof *entry, old, &old);
  }
}

// Direct3DCreate9 of the d3d9.dll in the system folder; null when it cannot be had.
inline IDirect3D9* SystemDirect3DCreate9(UINT sdkVersion) {
  using Create9 = IDirect3D9*(WINAPI*)(UINT);
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length + sizeof "\\d3d9.dll" > MAX_PATH) return nullptr;
  lstrcatA(system, "\\d3d9.dll");
  HMODULE real = LoadLibraryA(system);
  // Through the generic function type, which any function pointer may be cast to.
  const FARPROC found = real != nullptr ? GetProcAddress(real, "Direct3DCreate9") : nullptr;
  const auto create = reinterpret_cast<Create9>(reinterpret_cast<void (*)()>(found));
  return create != nullptr ? create(sdkVersion) : nullptr;
}

}  // namespace d3d9_forwarding
