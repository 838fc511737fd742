#pragma once

#include <cstdint>

// Windows' error codes (GetLastError) as the errno values that os::File::LastError() and
// os::FileErrorText() speak.
namespace win_os {

// A system error code that no errno value describes comes out as kSystemErrorBase plus the
// code, above every errno value, so that a message can still name it.
inline constexpr int kSystemErrorBase = 0x10000;

// The errno value for `code`: ERROR_FILE_NOT_FOUND -> ENOENT, ERROR_ACCESS_DENIED -> EACCES,
// ERROR_SHARING_VIOLATION -> EBUSY (another open of the file keeps this one out),
// ERROR_LOCK_VIOLATION -> EAGAIN, ERROR_DISK_FULL -> ENOSPC, ... 0 for 0.
int ErrnoFromSystemError(std::uint32_t code);

}  // namespace win_os
