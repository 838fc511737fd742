#pragma once

#include <cstdint>

#include "os/file_access.h"

// Windows' error codes (GetLastError) as the errno values that os::File::LastError() and
// settings::FileErrorText() speak.
namespace win_os {

// The errno value for `code`: ERROR_FILE_NOT_FOUND -> ENOENT, ERROR_ACCESS_DENIED -> EACCES,
// ERROR_SHARING_VIOLATION -> EBUSY (another open of the file keeps this one out),
// ERROR_LOCK_VIOLATION -> EAGAIN, ERROR_DISK_FULL -> ENOSPC, ERROR_INVALID_NAME -> EILSEQ, ...
// 0 for 0; a code no errno value describes as os::kSystemErrorBase plus the code.
int ErrnoFromSystemError(std::uint32_t code);

}  // namespace win_os
