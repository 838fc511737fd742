// The other copies of the program, seen through named kernel objects: copies in other
// processes (the probe) while they run and after they ended, however they ended, and the
// count of the copies started.
#include "win_os/named_copies.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/win_os/win_test_support.h"

namespace win_os_test {
namespace {

using win_os::NamedCopies;

// What a probe that runs as one copy says at its start.
struct ProbeCopy {
  int slot = -2;
  std::uint64_t started = 0;
  bool otherRunning = false;
};

ProbeCopy ReadProbeCopy(RunningProbe& probe) {
  ProbeCopy copy;
  const std::optional<std::string> line = probe.ReadLine();
  EXPECT_TRUE(line) << "the probe said nothing";
  std::istringstream(line.value_or("")) >> copy.slot >> copy.started >> copy.otherRunning;
  return copy;
}

// Names of their own, so that tests running side by side and the program do not meet.
class NamedCopiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int counter = 0;
    m_name = "Grafikkarten-Benchmark.Test." + std::to_string(GetCurrentProcessId()) + "." +
             std::to_string(counter++);
  }
  std::wstring WideName() const { return std::wstring(m_name.begin(), m_name.end()); }

  std::string m_name;
};

TEST_F(NamedCopiesTest, ACopyInAnotherProcessIsSeenWhileItRunsHoweverItEnds) {
  NamedCopies self(WideName());
  EXPECT_EQ(self.Slot(), 0);
  EXPECT_FALSE(self.OtherCopyRunning());
  EXPECT_EQ(self.CopiesStarted(), 1u);

  std::uint64_t started = 1;
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "killed" : "ended by itself");
    auto other = std::make_unique<RunningProbe>("copy " + m_name);
    const ProbeCopy seen = ReadProbeCopy(*other);
    ++started;
    EXPECT_EQ(seen.slot, 1);
    EXPECT_EQ(seen.started, started);
    EXPECT_TRUE(seen.otherRunning) << "the probe sees this copy";
    EXPECT_TRUE(self.OtherCopyRunning());
    EXPECT_EQ(self.CopiesStarted(), started);
    if (killed) {
      other->Kill();
    } else {
      EXPECT_EQ(other->End(), 0u);
    }
    EXPECT_FALSE(self.OtherCopyRunning());
    EXPECT_EQ(self.CopiesStarted(), started) << "a count, not the copies running";
  }
}

TEST_F(NamedCopiesTest, EachCopyTakesTheFirstFreeSlotAndIsCounted) {
  auto first = std::make_unique<NamedCopies>(WideName());
  auto second = std::make_unique<RunningProbe>("copy " + m_name);
  ASSERT_EQ(ReadProbeCopy(*second).slot, 1);
  first.reset();  // slot 0 free again, with a copy still running
  RunningProbe third("copy " + m_name);
  const ProbeCopy seen = ReadProbeCopy(third);
  EXPECT_EQ(seen.slot, 0);
  EXPECT_EQ(seen.started, 3u);
  EXPECT_TRUE(seen.otherRunning);
  second->Kill();
  NamedCopies fourth(WideName());
  EXPECT_EQ(fourth.Slot(), 1);
  EXPECT_EQ(fourth.CopiesStarted(), 4u);
  EXPECT_TRUE(fourth.OtherCopyRunning());
  EXPECT_EQ(third.End(), 0u);
  EXPECT_FALSE(fourth.OtherCopyRunning());
}

TEST_F(NamedCopiesTest, ACopyWithoutAFreeSlotIsCountedAndSeesTheOthers) {
  std::vector<std::unique_ptr<NamedCopies>> copies;
  for (int slot = 0; slot < NamedCopies::kSlots; ++slot) {
    copies.push_back(std::make_unique<NamedCopies>(WideName()));
    ASSERT_EQ(copies.back()->Slot(), slot);
  }
  NamedCopies last(WideName());
  EXPECT_EQ(last.Slot(), -1);
  EXPECT_TRUE(last.OtherCopyRunning());
  EXPECT_EQ(last.CopiesStarted(), static_cast<std::uint64_t>(NamedCopies::kSlots) + 1);
}

TEST_F(NamedCopiesTest, OtherNamesAreOtherPrograms) {
  NamedCopies self(WideName());
  const std::wstring otherName = WideName() + L".anders";
  NamedCopies other(otherName);
  EXPECT_EQ(other.Slot(), 0);
  EXPECT_FALSE(self.OtherCopyRunning());
  EXPECT_FALSE(other.OtherCopyRunning());
  EXPECT_EQ(other.CopiesStarted(), 1u);
}

}  // namespace
}  // namespace win_os_test
