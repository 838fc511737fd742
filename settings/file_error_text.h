#pragma once

#include "encoding/cp1252_text.h"

namespace settings {

// Why a file operation on the settings file failed, for a message: German text for an errno
// value such as ENOSPC ("kein Platz mehr auf dem Datenträger"), which both implementations
// of os/ give (os::File::LastError); a system's own code beyond os::kSystemErrorBase and any
// other value are named by their number.
encoding::Cp1252String FileErrorText(int error);

}  // namespace settings
