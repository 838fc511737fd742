// Any bytes as the run-length argument: reading never fails or overflows (UBSan traps on
// signed overflow), the argument's run length agrees with its lenient reading, and the note
// on how it was read is one line of bounded length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "app/run_length_note.h"
#include "bench/run_duration.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string argument(reinterpret_cast<const char*>(data), size);  // NUL-terminated
  static_cast<void>(bench::ReadLenientInteger(argument));  // every byte, NULs included
  const std::int32_t duration = bench::ReadRunDuration(argument.c_str());

  // As a C string the argument ends at its first NUL.
  const std::string_view asArgument(argument.c_str(), std::strlen(argument.c_str()));
  const auto seconds = static_cast<std::uint64_t>(bench::ReadLenientInteger(asArgument));
  const std::int32_t expected =
      asArgument.empty() ? bench::kDefaultRunDurationMs
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(seconds * 1000u));
  if (duration != expected) __builtin_trap();

  // The note reads the argument again, for its parts: no note means a plain number.
  const std::string note = app::RunLengthNote(argument.c_str(), "Rat.");
  if (note.empty() && !asArgument.empty() && (duration < 1000 || duration % 1000 != 0)) {
    __builtin_trap();
  }
  if (note.size() > 400) __builtin_trap();
  for (const char c : note) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) __builtin_trap();
  }
  return 0;
}
