#include "win_os/system_errors.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cerrno>
#include <string>

#include "os/file_access.h"

namespace win_os {
namespace {

constexpr DWORD kDiskQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED, not in mingw-w64's headers

}  // namespace

int ErrnoFromSystemError(std::uint32_t code) {
  switch (code) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_DIRECTORY:  // a component of the path is a file, not a folder
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_LOCK_VIOLATION:
      return EAGAIN;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case kDiskQuotaExceeded:
      return ENOSPC;
    case ERROR_FILE_TOO_LARGE:
      return EFBIG;
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_READ_ONLY:
      return EROFS;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
      return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return ENOMEM;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_GEN_FAILURE:
    case ERROR_NOT_READY:
    case ERROR_IO_DEVICE:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETNAME_DELETED:
      return EIO;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    default:
      return kSystemErrorBase + static_cast<int>(code & 0xFFFF);
  }
}

}  // namespace win_os

namespace os {

using namespace encoding::literals;

encoding::Cp1252String FileErrorText(int error) {
  switch (error) {
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger"_cp1252;
    case EFBIG:
      return "die Datei würde größer als erlaubt"_cp1252;
    case EROFS:
      return "der Datenträger ist schreibgeschützt"_cp1252;
    case EACCES:
    case EPERM:
      return "keine Berechtigung"_cp1252;
    case EIO:
      return "Ein-/Ausgabefehler"_cp1252;
    case ENOENT:
    case ENOTDIR:
      return "der Ordner fehlt"_cp1252;
    case EISDIR:
      return "dort steht ein Ordner"_cp1252;
    case EINVAL:
      return "dort steht keine gewöhnliche Datei"_cp1252;
    case ENAMETOOLONG:
      return "der Name ist zu lang"_cp1252;
    case ELOOP:
      return "die Verknüpfungen bilden eine Schleife"_cp1252;
    case EMFILE:
    case ENFILE:
      return "zu viele Dateien sind geöffnet"_cp1252;
    case ENOMEM:
      return "der Arbeitsspeicher reicht nicht aus"_cp1252;
    case EBUSY:
      return "die Datei wird gerade von einem anderen Programm benutzt"_cp1252;
    case EAGAIN:
      return "die Datei ist von einem anderen Programm gesperrt"_cp1252;
    case win_os::kSystemErrorBase + ERROR_INVALID_NAME:
      return "der Name ist ungültig"_cp1252;
    default:
      break;
  }
  if (error > win_os::kSystemErrorBase) {
    return "Windows-Fehler Nummer "_cp1252 +
           encoding::Cp1252View::FromBytes(std::to_string(error - win_os::kSystemErrorBase));
  }
  return "Systemfehler Nummer "_cp1252 + encoding::Cp1252View::FromBytes(std::to_string(error));
}

}  // namespace os
