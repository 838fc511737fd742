// The standard streams of a GUI program, seen from the program that starts it: a file, a
// pipe, the parent's console, nothing at all; and the notes on the debugger's output. The
// clock alongside, the other service the run loop reads.
#include "win_os/program_streams.h"

#include <string>

#include "seams/clock.h"
#include "tests/win_os/win_test_support.h"
#include "win_os/multimedia_clock.h"

namespace win_os_test {
namespace {

// What the probe writes, as a file or pipe gets it: UTF-8, every line ended by CR LF as in
// Windows' text files (the probe itself writes LF).
constexpr const char* kResultLine = "Lauf 1 : 243,90 ( \xC2\xB1 4,21 )\r\n";
constexpr const char* kNotes =
    "Hinweis: Gr\xC3\xB6\xC3\x9F" "e 42 \xE2\x82\xAC\r\nzweite Zeile\r\nohne Ende";
constexpr DWORD kHasOutput = 10;
constexpr DWORD kHasNoOutput = 11;

using ProgramStreams = TempFolderTest;

TEST_F(ProgramStreams, RedirectedOutputGetsTheUtf8Bytes) {
  for (const ProbeStreams streams : {ProbeStreams::Files, ProbeStreams::Pipes}) {
    SCOPED_TRACE(streams == ProbeStreams::Files ? "files" : "pipes");
    const ProbeResult probe = RunProbe("streams", streams, m_folder);
    EXPECT_EQ(probe.exitCode, kHasOutput);
    EXPECT_EQ(probe.output, kResultLine);
    EXPECT_EQ(probe.errors, kNotes);
  }
}

TEST_F(ProgramStreams, WithoutStreamsOrConsoleWritingGoesNowhere) {
  const ProbeResult probe = RunProbe("streams", ProbeStreams::Nothing, m_folder);
  EXPECT_EQ(probe.exitCode, kHasNoOutput);
}

// Each complete line of the error stream also goes to the debugger, in the ANSI code page.
TEST_F(ProgramStreams, NotesReachTheDebuggerLineByLine) {
  const ProbeResult probe = RunProbe("streams", ProbeStreams::Files, m_folder, true);
  EXPECT_EQ(probe.exitCode, kHasOutput);
  EXPECT_EQ(probe.errors, kNotes);
  // Only the program's own lines; a line without its end is not sent.
  std::vector<std::string> lines;
  for (const std::string& text : probe.debugStrings) {
    if (text.rfind("Hinweis", 0) == 0 || text.rfind("zweite", 0) == 0 ||
        text.rfind("ohne", 0) == 0) {
      lines.push_back(text);
    }
  }
  ASSERT_EQ(lines.size(), 2u);
  if (GetACP() == 1252) {
    EXPECT_EQ(lines[0], "Hinweis: Gr\xF6\xDF" "e 42 \x80\n");  // the euro sign is 0x80
  }
  EXPECT_EQ(lines[1], "zweite Zeile\n");
}

// Started from a console without redirection, the program writes into that console, as
// UTF-16, so that its letters come out right whatever the console's code page.
TEST_F(ProgramStreams, ParentConsoleGetsTheText) {
  const auto openScreen = [] {
    return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
  };
  CONSOLE_SCREEN_BUFFER_INFO info{};
  HANDLE screen = openScreen();
  if (!GetConsoleScreenBufferInfo(screen, &info)) {
    // A test run from a pipe has no console, or under Wine one that is only half there.
    if (screen != INVALID_HANDLE_VALUE) CloseHandle(screen);
    FreeConsole();
    AllocConsole();
    screen = openScreen();
    // Wine's console needs a display (the test win_os.console gives it one).
    if (!GetConsoleScreenBufferInfo(screen, &info)) GTEST_SKIP() << "no console here";
  }
  const UINT codePage = GetConsoleOutputCP();
  SetConsoleOutputCP(850);
  const ProbeResult probe = RunProbe("streams", ProbeStreams::Console, m_folder);
  EXPECT_EQ(probe.exitCode, kHasOutput);

  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  std::wstring text(cells, L' ');
  DWORD got = 0;
  ASSERT_TRUE(ReadConsoleOutputCharacterW(screen, text.data(), cells, COORD{0, 0}, &got));
  text.resize(got);
  SetConsoleOutputCP(codePage);
  CloseHandle(screen);
  EXPECT_NE(text.find(L"Lauf 1 : 243,90 ( \x00B1 4,21 )"), std::wstring::npos);
  EXPECT_NE(text.find(L"Hinweis: Gr\x00F6\x00DF" L"e 42 \x20AC"), std::wstring::npos);
}

TEST(MultimediaClock, CountsMillisecondsLikeTheSystem) {
  win_os::MultimediaClock clock;
  const std::uint32_t before = clock.NowMs();
  const ULONGLONG tickBefore = GetTickCount64();
  Sleep(100);
  const std::uint32_t after = clock.NowMs();
  const ULONGLONG tickAfter = GetTickCount64();
  const std::int32_t passed = seams::MsBetween(after, before);
  // Both clocks count the same interval in milliseconds, each to its own resolution.
  EXPECT_GE(passed, 80);
  EXPECT_NEAR(static_cast<double>(passed), static_cast<double>(tickAfter - tickBefore), 40.0);
}

}  // namespace
}  // namespace win_os_test
