#include "win_os/named_copies.h"

namespace win_os {

void NamedCopies::UnmapView::operator()(void* view) const { UnmapViewOfFile(view); }

NamedCopies::NamedCopies(std::wstring_view name) : m_name(name) {
  for (int slot = 0; slot < kSlots; ++slot) {
    // Made here, or opened when it is there already: then another copy holds it.
    SetLastError(ERROR_SUCCESS);
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, SlotName(slot).c_str()));
    if (mutex.IsValid() && GetLastError() != ERROR_ALREADY_EXISTS) {
      m_slotMutex = std::move(mutex);
      m_slot = slot;
      break;
    }
  }
  const std::wstring countName = L"Local\\" + m_name + L".Starts";
  m_countMapping = UniqueHandle(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
                                                   0, sizeof(std::int64_t), countName.c_str()));
  if (!m_countMapping.IsValid()) return;
  // A new mapping starts as zeros; the view is page-aligned, as the interlocked add needs.
  m_countView.reset(MapViewOfFile(m_countMapping.Get(), FILE_MAP_READ | FILE_MAP_WRITE, 0, 0,
                                  sizeof(std::int64_t)));
  if (volatile std::int64_t* count = Count()) InterlockedIncrement64(count);
}

bool NamedCopies::OtherCopyRunning() {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot == m_slot) continue;
    if (UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, SlotName(slot).c_str())).IsValid()) {
      return true;
    }
  }
  return false;
}

std::uint64_t NamedCopies::CopiesStarted() {
  volatile std::int64_t* count = Count();
  // Adding nothing reads the whole number at once, whatever another copy does meanwhile.
  return count != nullptr ? static_cast<std::uint64_t>(InterlockedAdd64(count, 0)) : 0;
}

std::wstring NamedCopies::SlotName(int slot) const {
  return L"Local\\" + m_name + L".Kopie." + std::to_wstring(slot);
}

volatile std::int64_t* NamedCopies::Count() const {
  return static_cast<volatile std::int64_t*>(m_countView.get());
}

}  // namespace win_os
