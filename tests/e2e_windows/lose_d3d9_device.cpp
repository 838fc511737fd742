// A stand-in for a Direct3D 9 driver whose device is lost under the program, as when another
// program takes the screen or the display mode changes: built as d3d9.dll and put beside the
// program (d3d9_forwarding.h), it draws with the system's Direct3D 9 but answers Present,
// TestCooperativeLevel and Reset of a device as the environment variable DEVICE_LOSS says.
//
// DEVICE_LOSS=N:A1,A2,...: after N presents the next one fails with D3DERR_DEVICELOST, and so
// does every present while the loss lasts. From then on TestCooperativeLevel answers A1, A2,
// ..., the last answer repeating, each one of
//   lost      D3DERR_DEVICELOST (the device cannot be reset yet)
//   notreset  D3DERR_DEVICENOTRESET (it can be reset now)
//   driver    D3DERR_DRIVERINTERNALERROR
// A reset the system's device carries out ends the loss: from then on every answer is the
// system's again. With DEVICE_LOSS_RESET_FAILS=1 every reset during the loss fails with
// D3DERR_DEVICELOST instead. Unset, every answer is the system's.
//
// The variables are read at every call, and the script starts afresh whenever DEVICE_LOSS
// changes, so that a test can arm the stand-in in the middle of a process
// (SetEnvironmentVariable). DeviceLossQuestions (exported) counts the TestCooperativeLevel
// calls since the script started.
#include "d3d9_forwarding.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using d3d9_forwarding::Patch;

using CreateDevice = HRESULT(STDMETHODCALLTYPE*)(IDirect3D9*, UINT, D3DDEVTYPE, HWND, DWORD,
                                                 D3DPRESENT_PARAMETERS*, IDirect3DDevice9**);
using Present = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, const RECT*, const RECT*, HWND,
                                            const RGNDATA*);
using TestCooperativeLevel = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*);
using Reset = HRESULT(STDMETHODCALLTYPE*)(IDirect3DDevice9*, D3DPRESENT_PARAMETERS*);

CreateDevice g_createDevice = nullptr;
Present g_present = nullptr;
TestCooperativeLevel g_testCooperativeLevel = nullptr;
Reset g_reset = nullptr;

// The script as last read, and how far it has come.
struct Script {
  std::string text;             // DEVICE_LOSS as read; empty: no script
  unsigned presentsBefore = 0;  // N
  std::vector<HRESULT> answers;
  unsigned presents = 0;        // presents carried out before the loss
  bool lost = false;            // the loss has begun and no reset has ended it
  bool over = false;            // a reset ended it
  unsigned questions = 0;       // TestCooperativeLevel calls since the script started
  unsigned lostQuestions = 0;   // those since the loss began
};
Script g_script;

std::string Variable(const char* name) {
  char value[256];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

HRESULT Answer(const std::string& word) {
  if (word == "notreset") return D3DERR_DEVICENOTRESET;
  if (word == "driver") return D3DERR_DRIVERINTERNALERROR;
  return D3DERR_DEVICELOST;
}

// Reads DEVICE_LOSS; a changed value starts the script afresh.
Script& CurrentScript() {
  const std::string text = Variable("DEVICE_LOSS");
  if (text == g_script.text) return g_script;
  g_script = Script{};
  g_script.text = text;
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) return g_script;
  g_script.presentsBefore = static_cast<unsigned>(std::strtoul(text.c_str(), nullptr, 10));
  std::size_t from = colon + 1;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    g_script.answers.push_back(Answer(text.substr(from, comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return g_script;
}

bool Armed(const Script& script) { return !script.answers.empty() && !script.over; }

HRESULT STDMETHODCALLTYPE ScriptedPresent(IDirect3DDevice9* device, const RECT* source,
                                          const RECT* target, HWND window,
                                          const RGNDATA* dirty) {
  Script& script = CurrentScript();
  if (Armed(script) && !script.lost && script.presents++ >= script.presentsBefore) {
    script.lost = true;
  }
  if (Armed(script) && script.lost) return D3DERR_DEVICELOST;
  return g_present(device, source, target, window, dirty);
}

HRESULT STDMETHODCALLTYPE ScriptedTestCooperativeLevel(IDirect3DDevice9* device) {
  Script& script = CurrentScript();
  if (!script.text.empty()) ++script.questions;
  if (!Armed(script) || !script.lost) return g_testCooperativeLevel(device);
  const std::size_t last = script.answers.size() - 1;
  const std::size_t i = script.lostQuestions < last ? script.lostQuestions : last;
  ++script.lostQuestions;
  return script.answers[i];
}

HRESULT STDMETHODCALLTYPE ScriptedReset(IDirect3DDevice9* device,
                                        D3DPRESENT_PARAMETERS* parameters) {
  Script& script = CurrentScript();
  if (Armed(script) && script.lost && Variable("DEVICE_LOSS_RESET_FAILS") == "1") {
    return D3DERR_DEVICELOST;
  }
  const HRESULT result = g_reset(device, parameters);
  if (SUCCEEDED(result) && Armed(script) && script.lost) script.over = true;
  return result;
}

HRESULT STDMETHODCALLTYPE HookedCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type,
                                             HWND window, DWORD flags,
                                             D3DPRESENT_PARAMETERS* parameters,
                                             IDirect3DDevice9** device) {
  const HRESULT result = g_createDevice(d3d, adapter, type, window, flags, parameters, device);
  if (SUCCEEDED(result) && g_present == nullptr) {
    IDirect3DDevice9Vtbl* methods = (*device)->lpVtbl;
    g_present = methods->Present;
    g_testCooperativeLevel = methods->TestCooperativeLevel;
    g_reset = methods->Reset;
    Patch(&methods->Present, &ScriptedPresent);
    Patch(&methods->TestCooperativeLevel, &ScriptedTestCooperativeLevel);
    Patch(&methods->Reset, &ScriptedReset);
  }
  return result;
}

}  // namespace

// Exported as Direct3DCreate9 (lose_d3d9_device.def).
extern "C" IDirect3D9* WINAPI LosingDirect3DCreate9(UINT sdkVersion) {
  IDirect3D9* d3d = d3d9_forwarding::SystemDirect3DCreate9(sdkVersion);
  if (d3d != nullptr && g_createDevice == nullptr) {
    // The system's tables of methods point here from now on, also after the program has let
    // go of this library (a test makes one device after another): it stays loaded.
    HMODULE self = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCSTR>(&LosingDirect3DCreate9), &self);
    g_createDevice = d3d->lpVtbl->CreateDevice;
    Patch(&d3d->lpVtbl->CreateDevice, &HookedCreateDevice);
  }
  return d3d;
}

// Exported for the tests that arm the script in their own process.
extern "C" unsigned WINAPI DeviceLossQuestions() { return g_script.questions; }
