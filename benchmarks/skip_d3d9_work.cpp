// A stand-in for a Direct3D 9 driver that skips work, for the yardsticks at thousands of
// frames a second: built as d3d9.dll and put beside a program (with Wine's override
// d3d9=n,b, so that it is loaded instead of the system's), it hands every call to the
// system's d3d9.dll but drops each DrawPrimitiveUP of a device. With the environment
// variable SKIP_D3D9_WORK=frames it also drops each Clear and Present: a frame then costs
// only the calls that set state, and nothing reaches the screen.
// The program notes after each run that the driver did none of the work.
//
// It also counts the frames: every Present, carried out or not. When SKIP_D3D9_WORK_COUNT
// names a file (a Windows path), the count is written there as "presents <n>" when the
// process ends.
#define CINTERFACE
#include <windows.h>

#include <d3d9.h>

namespace {

using Create9 = IDirect3D9*(WINAPI*)(UINT);
using CreateDeviceMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3D9*, UINT, D3DDEVTYPE, HWND,
                                                       DWORD, D3DPRESENT_PARAMETERS*,
                                                       IDirect3DDevice9**);

using PresentMethod = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const RECT*, const RECT*,
                                                  HWND, const RGNDATA*);

CreateDeviceMethod g_createDevice = nullptr;
PresentMethod g_present = nullptr;  // the system's, or null while presents are dropped
bool g_devicePatched = false;
volatile LONG g_presents = 0;

// Points one entry of a (read-only) table of methods somewhere else.
template <typename Method>
void Redirect(Method* entry, Method replacement) {
  DWORD old = 0;
  if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) {
    *entry = replacement;
    VirtualProtect(entry, sizeof *entry, old, &old);
  }
}

bool SkipWholeFrames() {
  char value[16] = {};
  const DWORD length = GetEnvironmentVariableA("SKIP_D3D9_WORK", value, sizeof value);
  return length > 0 && length < sizeof value && lstrcmpA(value, "frames") == 0;
}

HRESULT STDMETHODCALLTYPE SkippedDrawPrimitiveUp(IDirect3DDevice9*, D3DPRIMITIVETYPE, UINT,
                                                 const void*, UINT) {
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE SkippedClear(IDirect3DDevice9*, DWORD, const D3DRECT*, DWORD,
                                       D3DCOLOR, float, DWORD) {
  return D3D_OK;
}

HRESULT STDMETHODCALLTYPE CountedPresent(IDirect3DDevice9* device, const RECT* source,
                                         const RECT* target, HWND window,
                                         const RGNDATA* dirty) {
  InterlockedIncrement(&g_presents);
  if (g_present == nullptr) return D3D_OK;
  return g_present(device, source, target, window, dirty);
}

void WriteCount() {
  char path[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableA("SKIP_D3D9_WORK_COUNT", path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  const HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[40];
  const int size = wsprintfA(text, "presents %ld\n", g_presents);
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(size), &written, nullptr);
  CloseHandle(file);
}

// Every device of the system's d3d9.dll shares one table of methods: patched once.
HRESULT STDMETHODCALLTYPE HookedCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type,
                                             HWND window, DWORD flags,
                                             D3DPRESENT_PARAMETERS* parameters,
                                             IDirect3DDevice9** device) {
  const HRESULT result = g_createDevice(d3d, adapter, type, window, flags, parameters, device);
  if (SUCCEEDED(result) && !g_devicePatched) {
    g_devicePatched = true;
    IDirect3DDevice9Vtbl* methods = (*device)->lpVtbl;
    Redirect(&methods->DrawPrimitiveUP, &SkippedDrawPrimitiveUp);
    g_present = methods->Present;
    if (SkipWholeFrames()) {
      Redirect(&methods->Clear, &SkippedClear);
      g_present = nullptr;
    }
    Redirect(&methods->Present, &CountedPresent);
  }
  return result;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_DETACH) WriteCount();
  return TRUE;
}

// Exported as Direct3DCreate9 (skip_d3d9_work.def).
extern "C" IDirect3D9* WINAPI SkippingDirect3DCreate9(UINT sdkVersion) {
  char system[MAX_PATH];
  const UINT length = GetSystemDirectoryA(system, MAX_PATH);
  if (length == 0 || length + sizeof "\\d3d9.dll" > MAX_PATH) return nullptr;
  lstrcatA(system, "\\d3d9.dll");
  HMODULE real = LoadLibraryA(system);
  // Through the generic function type, which any function pointer may be cast to.
  const FARPROC found = real != nullptr ? GetProcAddress(real, "Direct3DCreate9") : nullptr;
  const auto create = reinterpret_cast<Create9>(reinterpret_cast<void (*)()>(found));
  IDirect3D9* d3d = create != nullptr ? create(sdkVersion) : nullptr;
  if (d3d != nullptr && g_createDevice == nullptr) {
    g_createDevice = d3d->lpVtbl->CreateDevice;
    Redirect(&d3d->lpVtbl->CreateDevice, &HookedCreateDevice);
  }
  return d3d;
}
