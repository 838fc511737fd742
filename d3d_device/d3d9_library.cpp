#include "d3d_device/d3d9_library.h"

#include <string>

namespace d3d_device {
namespace {

using Direct3DCreate9Function = IDirect3D9*(WINAPI*)(UINT);

// d3d9.dll beside the program, else in the system folder. A system that does not know
// these search flags (Windows 7 without update KB2533623) refuses them: the system
// folder's copy is then loaded by its full name.
HMODULE LoadD3d9() {
  HMODULE module = LoadLibraryExW(
      L"d3d9.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module != nullptr || GetLastError() != ERROR_INVALID_PARAMETER) return module;
  std::wstring path(MAX_PATH, L'\0');
  const UINT length = GetSystemDirectoryW(path.data(), static_cast<UINT>(path.size()));
  if (length == 0 || length >= path.size()) return nullptr;
  path.resize(length);
  path += L"\\d3d9.dll";
  return LoadLibraryW(path.c_str());
}

}  // namespace

D3d9Library::~D3d9Library() {
  if (m_module != nullptr) FreeLibrary(m_module);
}

Microsoft::WRL::ComPtr<IDirect3D9> D3d9Library::CreateDirect3D() {
  Microsoft::WRL::ComPtr<IDirect3D9> d3d;
  if (m_module == nullptr) m_module = LoadD3d9();
  if (m_module == nullptr) return d3d;
  // Through the generic function type, which any function pointer may be cast to.
  const FARPROC found = GetProcAddress(m_module, "Direct3DCreate9");
  const auto create =
      reinterpret_cast<Direct3DCreate9Function>(reinterpret_cast<void (*)()>(found));
  if (create != nullptr) d3d.Attach(create(D3D_SDK_VERSION));
  return d3d;
}

}  // namespace d3d_device
