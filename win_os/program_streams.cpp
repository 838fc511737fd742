#include "win_os/program_streams.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "win_os/text_conversion.h"

namespace win_os {
namespace {

constexpr std::size_t kFlushAt = 4096;        // octets of output kept before writing them
constexpr std::size_t kConsoleChunk = 8192;   // UTF-16 units per WriteConsoleW call

HANDLE StandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// False when the console took less than all.
bool WriteToConsole(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    std::size_t take = std::min(text.size(), kConsoleChunk);
    // A surrogate pair is written in one call.
    if (take < text.size() && text[take - 1] >= 0xD800 && text[take - 1] <= 0xDBFF) --take;
    DWORD written = 0;
    if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(take), &written, nullptr) ||
        written == 0) {
      return false;  // a console that went away: the rest goes nowhere
    }
    text.remove_prefix(std::min<std::size_t>(written, text.size()));
  }
  return true;
}

// False when the file or pipe took less than all (a pipe without reader, a full disk).
bool WriteToFile(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto take = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), take, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// Lines as Windows' text files end them: every LF becomes CR LF.
std::string WithWindowsLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A buffer in front of one standard handle, looked up at each write, so that a handle set
// after the stream was made is used.
class StandardBuffer final : public std::streambuf {
 public:
  StandardBuffer(DWORD which, bool teeToDebugger) : m_which(which), m_tee(teeToDebugger) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    m_waiting.push_back(traits_type::to_char_type(c));
    if (m_waiting.size() >= kFlushAt && sync() != 0) return traits_type::eof();
    return c;
  }

  std::streamsize xsputn(const char* text, std::streamsize count) override {
    m_waiting.append(text, static_cast<std::size_t>(count));
    if (m_waiting.size() >= kFlushAt && sync() != 0) return 0;
    return count;
  }

  // A stream with nowhere to go (no standard handle, as when started from the Start menu)
  // swallows what it is given; a handle that takes less than all fails the flush, and the
  // ostream is bad from then on.
  int sync() override {
    if (m_waiting.empty()) return 0;
    if (m_tee) TeeLines();
    bool written = true;
    if (const HANDLE handle = StandardHandle(m_which)) {
      if (IsConsole(handle)) {
        // A character cut in two by a flush is written once its last octet has come.
        m_consoleTail += m_waiting;
        const std::size_t whole = CompleteUtf8Length(m_consoleTail);
        written = WriteToConsole(handle,
                                 Utf8ToUtf16(std::string_view(m_consoleTail).substr(0, whole)));
        m_consoleTail.erase(0, whole);
      } else {
        written = WriteToFile(handle, WithWindowsLineEnds(m_waiting));
      }
    }
    m_waiting.clear();
    return written ? 0 : -1;
  }

 private:
  void TeeLines() {
    m_debugLine += m_waiting;
    std::size_t start = 0;
    for (std::size_t end = m_debugLine.find('\n'); end != std::string::npos;
         end = m_debugLine.find('\n', start)) {
      OutputDebugStringA(
          Utf8ToAnsi(std::string_view(m_debugLine).substr(start, end + 1 - start)).c_str());
      start = end + 1;
    }
    m_debugLine.erase(0, start);
  }

  DWORD m_which;                // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
  bool m_tee;                   // complete lines also go to OutputDebugStringA
  std::string m_waiting;        // UTF-8 octets not yet written
  std::string m_consoleTail;    // the start of a character whose other octets are to come
  std::string m_debugLine;      // the start of a line not yet sent to the debugger
};

struct Buffers {
  StandardBuffer output{STD_OUTPUT_HANDLE, false};
  StandardBuffer errors{STD_ERROR_HANDLE, true};
};

// Made once and never destroyed: std::cout and std::cerr are flushed after the program's
// own static objects are gone, and they still point here then.
Buffers& TheBuffers() {
  static Buffers* const buffers = new Buffers;
  return *buffers;
}

}  // namespace

void InstallProgramStreams() {
  static const bool installed = [] {
    std::cout.rdbuf(&TheBuffers().output);
    std::cerr.rdbuf(&TheBuffers().errors);
    return true;
  }();
  static_cast<void>(installed);
}

std::ostream& ProgramOutput() {
  InstallProgramStreams();
  return std::cout;
}

std::ostream& ProgramErrors() {
  InstallProgramStreams();
  return std::cerr;
}

bool HasStandardOutput() {
  const HANDLE handle = StandardHandle(STD_OUTPUT_HANDLE);
  if (handle == nullptr) return false;
  SetLastError(ERROR_SUCCESS);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == ERROR_SUCCESS;
}

}  // namespace win_os
