#include "win_os/multimedia_clock.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <timeapi.h>

namespace win_os {

std::uint32_t MultimediaClock::NowMs() { return timeGetTime(); }

}  // namespace win_os
