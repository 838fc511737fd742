#pragma once

#include <cstdint>
#include <functional>

#include "seams/program_copies.h"

namespace fakes {

// Other copies of the program as a test sets them: `otherRunning` is what OtherCopyRunning
// answers, `started` what CopiesStarted answers; `onAsk` may change either before each answer.
class FakeProgramCopies final : public seams::ProgramCopies {
 public:
  bool otherRunning = false;
  std::uint64_t started = 0;
  std::function<void()> onAsk;

  bool OtherCopyRunning() override {
    if (onAsk) onAsk();
    return otherRunning;
  }
  std::uint64_t CopiesStarted() override {
    if (onAsk) onAsk();
    return started;
  }
};

}  // namespace fakes
