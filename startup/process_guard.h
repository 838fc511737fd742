#pragma once

#include <string>

#include "encoding/cp1252_text.h"

// What the process arranges before Qt starts, so that it neither aborts nor hangs when
// memory runs out, and leaves nothing behind when it ends.
namespace startup {

// From now on an allocation failure that nothing else handles (a std::bad_alloc reaching
// std::terminate, or one caught in main and handed to SayOutOfMemory), and a thread that
// Qt cannot start, end the program with one German line on stderr and exit code 2 instead
// of an abort or a wait for a thread that never runs. Call first in main; the line is made
// here, while there is memory for it.
void InstallOutOfMemoryExit();

// From now on a Qt message (a warning, or the critical message of a failed system call)
// that begins with `prefix` ends the program: `line` (UTF-8, made now) goes to stderr, then
// the process exits with `exitCode` at once, without running destructors. For the messages
// after which Qt would hang or exit on its own over a broken state (a thread it could not
// start, a display connection that broke).
void EndOnQtMessage(const char* prefix, std::string line, int exitCode);

// Writes the line about exhausted memory to stderr without allocating anything.
void SayOutOfMemory();
// The same text without the program's name, for a message box.
encoding::Cp1252View OutOfMemoryText();

// Without a session bus (DBUS_SESSION_BUS_ADDRESS unset or empty and no socket at
// $XDG_RUNTIME_DIR/bus) the D-Bus library would start a bus daemon of its own for Qt's
// accessibility bridge ("autolaunch"), which outlives the program and writes below the home
// folder. Then the process gets an address that fails at once instead; with a bus nothing
// is changed. Call before the QApplication exists.
void KeepFromLaunchingSessionBus();

}  // namespace startup
