; The Windows installer: a 64-bit NSIS installer that installs the program for the whole
; machine into Program Files, with a Start-menu shortcut, an entry under "Apps" (the
; uninstall key) and the licence, and an uninstaller that removes all of these again and
; nothing of the user's (the settings file %APPDATA%\Zendravo\Kerbo.ini stays).
;
; Built by scripts/make-windows-packages, which passes (makensis -D...):
;   VERSION    the version of the top entry of debian/changelog, e.g. 0.1
;   VERSION4   the same as four numbers for the version resource, e.g. 0.1.0.0
;   STAGE      a folder holding grafikkarten-benchmark.exe and COPYING.txt (CR LF)
;   ICON       assets/icon/app.ico
;   OUTFILE    the installer to write
; The file is UTF-8 (makensis -INPUTCHARSET UTF8).
;
; Silent use: setup.exe /S [/D=C:\Ordner] installs; uninstall.exe /S removes. Exit codes:
; 0 done, 1 cancelled by the user, 2 aborted (no administrator, or the program is running).

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all
RequestExecutionLevel admin

!define PRODUCT "Grafikkarten-Benchmark"
!define PUBLISHER "Tessolar"
!define EXE "grafikkarten-benchmark.exe"
!define UNINSTALLER "uninstall.exe"
; One key for every version, so a newer version replaces the entry of an older one. A
; 64-bit installer writes the 64-bit view of the registry.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define DESCRIPTION "Misst die Füllrate der Grafikkarte mit einer festen Testszene"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; An earlier installation is updated where it is, wherever the user put it.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PUBLISHER}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION4}"
VIFileVersion "${VERSION4}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installationsprogramm des ${PRODUCT}s"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "2026 Die Entwickler des ${PRODUCT}s; GPL-3.0-or-later"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

; The GPL is shown for information: it governs copying and changing the program, not using
; it, so the page asks for no acceptance.
!define MUI_PAGE_HEADER_TEXT "Lizenz"
!define MUI_PAGE_HEADER_SUBTEXT "Der ${PRODUCT} ist freie Software."
; A line ending in \ goes on at the start of the next one.
!define MUI_LICENSEPAGE_TEXT_TOP "GNU General Public License, Version 3 oder (nach Ihrer Wahl) \
jede spätere Version"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Sie dürfen das Programm frei benutzen. Die Lizenz regelt, \
unter welchen Bedingungen Sie es weitergeben und verändern dürfen; sie liegt als COPYING.txt \
im Programmordner."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\COPYING.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

; Deletes the program from FOLDER, the program first: Windows refuses to delete a running
; .exe. Then the user may close it and retry; cancelling (and every silent run) aborts with
; nothing else touched (exit code 2). Only the files installed here are deleted, and the
; folder only when that leaves it empty: the user may have chosen a folder that holds other
; things too.
!macro RemoveProgramFiles FOLDER
  ${Do}
    ClearErrors
    Delete "${FOLDER}\${EXE}"
    ${IfNot} ${Errors}
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
"Der ${PRODUCT} läuft noch (${FOLDER}\${EXE}).$\r$\n$\r$\n\
Bitte beenden Sie ihn und versuchen Sie es noch einmal." /SD IDCANCEL IDRETRY`
      Abort
    ${EndIf}
  ${Loop}
  Delete "${FOLDER}\COPYING.txt"
  Delete "${FOLDER}\${UNINSTALLER}"
  RMDir "${FOLDER}"
!macroend

; Installing for the whole machine needs an administrator (Program Files, HKLM, the Start
; menu of all users).
!macro RequireAdministrator
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Dazu sind Administratorrechte nötig." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  SetShellVarContext all
!macroend

Function .onInit
  !insertmacro RequireAdministrator
FunctionEnd

Function un.onInit
  !insertmacro RequireAdministrator
FunctionEnd

Section "Programm"
  ; An earlier version installed in another folder than the one chosen now is removed
  ; first, so that one installation and one entry remain.
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $1 != ""
  ${AndIf} $1 != $INSTDIR
  ${AndIf} ${FileExists} "$1\${EXE}"
    !insertmacro RemoveProgramFiles "$1"
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\${EXE}"
    !insertmacro RemoveProgramFiles "$INSTDIR"
  ${EndIf}

  SetOutPath "$INSTDIR"
  File "${STAGE}\${EXE}"
  File "${STAGE}\COPYING.txt"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; The shortcut starts the program in its own folder (the output path set above).
  CreateShortcut "${SHORTCUT}" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0 SW_SHOWNORMAL "" \
    "${DESCRIPTION}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; KiB, as "Apps" shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
  !insertmacro RemoveProgramFiles "$INSTDIR"
  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
