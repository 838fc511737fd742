#pragma once

#include <cstdint>

namespace seams {

// The other copies of this program that the same user runs on the same machine, seen through
// a name all copies share. Each copy makes itself known when it starts and stays known until
// it ends, however it ends. Asked between runs, never inside the timed frames.
class ProgramCopies {
 public:
  virtual ~ProgramCopies() = default;
  // True when another copy of the program is running now.
  virtual bool OtherCopyRunning() = 0;
  // A count of the copies started, this one included, shared by all copies running: two
  // readings that differ mean that a copy started in between. 0 when the shared name cannot
  // be had (then no other copy can be seen either).
  virtual std::uint64_t CopiesStarted() = 0;
};

}  // namespace seams
