// Must not compile: the Cyrillic letter has no byte in code page 1252. The test
// encoding.literal_refused compiles this file and looks for the name of the reason.
#include "encoding/cp1252_text.h"

using namespace encoding::literals;

constexpr encoding::Cp1252View kRefused = "Юрий"_cp1252;
