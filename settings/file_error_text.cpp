#include "settings/file_error_text.h"

#include <cerrno>
#include <string>

#include "os/file_access.h"

namespace settings {

std::string FileErrorText(int error) {
  switch (error) {
    case ENOSPC:
      return "kein Platz mehr auf dem Datentr\xE4ger";
#ifdef EDQUOT
    case EDQUOT:
      return "das Speicherkontingent ist ersch\xF6pft";
#endif
    case EFBIG:
      return "die Datei w\xFCrde gr\xF6\xDF" "er als erlaubt";
    case EROFS:
      return "der Datentr\xE4ger ist schreibgesch\xFCtzt";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EIO:
      return "Ein-/Ausgabefehler";
    case ENOENT:
    case ENOTDIR:
      return "der Ordner fehlt";
    case EISDIR:
      return "dort steht ein Ordner";
    case EINVAL:
      return "dort steht keine gew\xF6hnliche Datei";
    case ENAMETOOLONG:
      return "der Name ist zu lang";
    case EILSEQ:
      return "der Name ist ung\xFCltig";
    case ELOOP:
      return "die symbolischen Verkn\xFCpfungen bilden eine Schleife";
    case EMFILE:
    case ENFILE:
      return "zu viele Dateien sind ge\xF6" "ffnet";
    case ENOMEM:
      return "der Arbeitsspeicher reicht nicht aus";
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return "die Datei wird gerade von einem anderen Programm benutzt";
    case EAGAIN:
      return "die Datei ist von einem anderen Programm gesperrt";
#ifdef ESTALE
    case ESTALE:
      return "die Datei ist auf dem Netzlaufwerk nicht mehr vorhanden";
#endif
    default:
      break;
  }
  if (error > os::kSystemErrorBase) {
    return "Fehlercode " + std::to_string(error - os::kSystemErrorBase) + " des Betriebssystems";
  }
  return "Systemfehler Nummer " + std::to_string(error);
}

}  // namespace settings
