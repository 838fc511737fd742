#pragma once

#include <cstdint>
#include <string>

#include "seams/program_copies.h"

namespace posix_os {

// The copies of the program made known through one file in the user's runtime folder
// ($XDG_RUNTIME_DIR/grafikkarten-benchmark.lock). Each copy holds a read lock on the file's
// first byte for as long as it runs; the system drops it when the process ends, however it
// ends. The eight bytes from offset 8 count the copies started, raised by each at its start
// under a write lock of their own. Without a runtime folder, or when the file cannot be
// opened, no other copy can be seen.
class LockFileCopies final : public seams::ProgramCopies {
 public:
  // Opens the file in `folder`, takes the lock and counts this copy in.
  explicit LockFileCopies(const std::string& folder);
  // The same in the folder XDG_RUNTIME_DIR names, when it names an absolute path.
  LockFileCopies();
  ~LockFileCopies() override;
  LockFileCopies(const LockFileCopies&) = delete;
  LockFileCopies& operator=(const LockFileCopies&) = delete;

  bool OtherCopyRunning() override;
  std::uint64_t CopiesStarted() override;

 private:
  int m_file = -1;
};

}  // namespace posix_os
