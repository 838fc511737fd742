// Any bytes as the first argument: reading the command line never fails or overflows (UBSan
// traps on signed overflow), the run length agrees with the argument's lenient reading, and
// the note on how it was read is one line of bounded length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/command_line.h"
#include "bench/run_duration.h"

using namespace encoding::literals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string argument(reinterpret_cast<const char*>(data), size);  // NUL-terminated
  // Every byte, NULs included.
  static_cast<void>(bench::LenientValue(bench::ScanLenientInteger(argument, 0)));

  // As a C string the argument ends at its first NUL.
  const char* argv[] = {"grafikkarten-benchmark", argument.c_str(), nullptr};
  const app::Options options = app::ReadOptions(2, argv, "Rat."_cp1252);
  if (options.request != app::Request::Run) return 0;
  const std::string_view asArgument(argument.c_str(), std::strlen(argument.c_str()));
  const auto seconds = static_cast<std::uint64_t>(
      bench::LenientValue(bench::ScanLenientInteger(asArgument, 0)));
  const std::int32_t expected =
      asArgument.empty() ? bench::kDefaultRunDurationMs
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds * 1000u));
  if (options.runDurationMs != expected) __builtin_trap();

  // No note means a plain number.
  const std::string_view note = options.runLengthNote.Bytes();
  const std::int32_t duration = options.runDurationMs;
  if (note.empty() && !asArgument.empty() && (duration < 1000 || duration % 1000 != 0)) {
    __builtin_trap();
  }
  if (note.size() > 400) __builtin_trap();
  for (const char c : note) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
