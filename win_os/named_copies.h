#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "seams/program_copies.h"
#include "win_os/unique_handle.h"

namespace win_os {

// The copies of the program made known through named kernel objects in the session's
// namespace (Local\), which the system removes with the last handle, so also when a copy
// ends however it ends. Each copy holds for as long as it runs one mutex of 64 numbered
// slots, "Local\<name>.Kopie.<0..63>", the first that no other copy has made; another copy
// runs while a slot other than its own can be opened. A file mapping backed by the paging
// file, "Local\<name>.Starts", holds the count of the copies started as a 64-bit number,
// raised by each at its start; it lasts while a copy runs. A copy that finds no free slot
// is still counted and sees the others.
class NamedCopies final : public seams::ProgramCopies {
 public:
  static constexpr std::wstring_view kProgramName = L"Grafikkarten-Benchmark";
  static constexpr int kSlots = 64;

  // Takes a slot and counts this copy in. `name` tells programs apart (tests give their own).
  explicit NamedCopies(std::wstring_view name = kProgramName);
  ~NamedCopies() override = default;
  NamedCopies(const NamedCopies&) = delete;
  NamedCopies& operator=(const NamedCopies&) = delete;

  bool OtherCopyRunning() override;
  std::uint64_t CopiesStarted() override;

  // The slot this copy holds, -1 when all were taken (for tests).
  int Slot() const { return m_slot; }

 private:
  struct UnmapView {
    void operator()(void* view) const;
  };

  std::wstring SlotName(int slot) const;
  volatile std::int64_t* Count() const;

  std::wstring m_name;
  UniqueHandle m_slotMutex;
  int m_slot = -1;
  UniqueHandle m_countMapping;
  std::unique_ptr<void, UnmapView> m_countView;  // goes before the mapping it shows
};

}  // namespace win_os
