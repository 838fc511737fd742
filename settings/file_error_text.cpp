#include "settings/file_error_text.h"

#include <cerrno>
#include <string>

#include "os/file_access.h"

namespace settings {

using namespace encoding::literals;

encoding::Cp1252String FileErrorText(int error) {
  switch (error) {
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger"_cp1252;
#ifdef EDQUOT
    case EDQUOT:
      return "das Speicherkontingent ist erschöpft"_cp1252;
#endif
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
    case EILSEQ:
      return "der Name ist ungültig"_cp1252;
    case ELOOP:
      return "die symbolischen Verknüpfungen bilden eine Schleife"_cp1252;
    case EMFILE:
    case ENFILE:
      return "zu viele Dateien sind geöffnet"_cp1252;
    case ENOMEM:
      return "der Arbeitsspeicher reicht nicht aus"_cp1252;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return "die Datei wird gerade von einem anderen Programm benutzt"_cp1252;
    case EAGAIN:
      return "die Datei ist von einem anderen Programm gesperrt"_cp1252;
#ifdef ESTALE
    case ESTALE:
      return "die Datei ist auf dem Netzlaufwerk nicht mehr vorhanden"_cp1252;
#endif
    default:
      break;
  }
  if (error > os::kSystemErrorBase) {
    return "Fehlercode "_cp1252 +
           encoding::Cp1252View::FromBytes(std::to_string(error - os::kSystemErrorBase)) +
           " des Betriebssystems"_cp1252;
  }
  return "Systemfehler Nummer "_cp1252 + encoding::Cp1252View::FromBytes(std::to_string(error));
}

}  // namespace settings
