#pragma once

#include <string>

namespace settings {

// Why a file operation on the settings file failed, for a message: code page 1252 German
// text for an errno value such as ENOSPC ("kein Platz mehr auf dem Datentr\xE4ger"), which
// both implementations of os/ give (os::File::LastError); a system's own code beyond
// os::kSystemErrorBase and any other value are named by their number.
std::string FileErrorText(int error);

}  // namespace settings
