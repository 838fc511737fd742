; The Windows installer: a 64-bit NSIS installer that installs the program for all users of
; the machine (Program Files, HKLM) or for the current user alone (the user's programs folder,
; %LOCALAPPDATA%\Programs, and HKCU), with a Start-menu shortcut, an entry under "Apps" (the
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
; Silent use: setup.exe /S [/AllUsers | /CurrentUser] [/D=C:\Ordner] installs;
; uninstall.exe /S removes the installation it belongs to. Without a switch an administrator
; installs for all users, unless their own per-user installation is the only one, which is
; then updated; any other user installs for themselves. Exit codes: 0 done,
; 1 cancelled by the user, 2 aborted (/AllUsers or an uninstall for all users without
; administrator rights, both switches, a folder that holds the other kind of installation,
; or the program is running).
;
; The two kinds are separate installations: each has its folder, shortcut and entry, an
; installer run updates or moves only the one of its kind, and each uninstaller removes only
; its own.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true
ManifestSupportedOS all
; Windows elevates an administrator (after asking) and starts anyone else's run as it is,
; which then installs for that user.
RequestExecutionLevel highest

!define PRODUCT "Grafikkarten-Benchmark"
!define PUBLISHER "Tessolar"
!define EXE "grafikkarten-benchmark.exe"
!define UNINSTALLER "uninstall.exe"
; One key for every version, so a newer version replaces the entry of an older one: under
; HKLM for all users, under HKCU for the current user (SHCTX, set by SetShellVarContext). A
; 64-bit installer writes the 64-bit view of the registry.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define DESCRIPTION "Misst die Füllrate der Grafikkarte mit einer festen Testszene"
; The current user's programs folder (%LOCALAPPDATA%\Programs on every Windows that has it).
!define FOLDERID_UserProgramFiles "{5CD7AEE2-2219-4A67-B85D-6C9CE15660CB}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; No InstallDir: $INSTDIR is empty in .onInit unless /D= gave it, and the kind of
; installation chosen there sets it.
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
VIAddVersionKey /LANG=1031 "LegalCopyright" "© 2026 Die Entwickler des ${PRODUCT}s; GPL-3.0-or-later"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "nsDialogs.nsh"

Var IsAdmin      ; 1 when the process runs with administrator rights (elevated)
Var Mode         ; AllUsers or CurrentUser
Var GivenFolder  ; the folder of /D=, or empty
Var ModeAllUsers ; the radio buttons of the page "Benutzer"
Var ModeCurrentUser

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
Page custom ModePage ModePageLeave
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE FolderPageLeave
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

; $IsAdmin: whether this process may write Program Files, HKLM and the Start menu of all
; users. A standard user, and an administrator whose run Windows did not elevate, count as
; users (UserInfo sees the Administrators group of such a token as for denial only).
!macro ReadAccount
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${Else}
    StrCpy $IsAdmin 0
  ${EndIf}
!macroend

; Sets the shell folders and SHCTX for $Mode and, unless /D= named a folder, $INSTDIR: the
; folder of an earlier installation of this kind, else the kind's default.
Function UseMode
  ${If} $Mode == "AllUsers"
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
    Return
  ${EndIf}
  ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $INSTDIR != ""
    Return
  ${EndIf}
  ${If} $Mode == "AllUsers"
    StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
  ${Else}
    GetKnownFolderPath $INSTDIR ${FOLDERID_UserProgramFiles}
    ${If} $INSTDIR == ""
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
    ${EndIf}
    StrCpy $INSTDIR "$INSTDIR\${PRODUCT}"
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro ReadAccount
  StrCpy $GivenFolder $INSTDIR
  StrCpy $Mode ""
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AllUsers" $2
  ${IfNot} ${Errors}
    StrCpy $Mode "AllUsers"
  ${EndIf}
  ClearErrors
  ${GetOptions} $1 "/CurrentUser" $2
  ${IfNot} ${Errors}
    ${If} $Mode != ""
      MessageBox MB_OK|MB_ICONSTOP "Die Schalter /AllUsers und /CurrentUser schließen \
einander aus: Geben Sie höchstens einen davon an." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    StrCpy $Mode "CurrentUser"
  ${EndIf}

  ${If} $Mode == ""
    ; An administrator installs for all users, unless their own per-user installation is
    ; the only one: an upgrade stays where it is.
    StrCpy $Mode "CurrentUser"
    ${If} $IsAdmin == 1
      StrCpy $Mode "AllUsers"
      ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ReadRegStr $2 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ${If} $1 == ""
      ${AndIf} $2 != ""
        StrCpy $Mode "CurrentUser"
      ${EndIf}
    ${EndIf}
  ${ElseIf} $Mode == "AllUsers"
  ${AndIf} $IsAdmin != 1
    MessageBox MB_OK|MB_ICONSTOP "Um den ${PRODUCT} für alle Benutzer zu installieren, sind \
Administratorrechte nötig.$\r$\n$\r$\nStarten Sie das Installationsprogramm als Administrator \
oder lassen Sie /AllUsers weg, um ihn nur für sich zu installieren." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  Call UseMode
FunctionEnd

; The choice between the two kinds; for a user without administrator rights the first is
; shown, but cannot be chosen.
Function ModePage
  !insertmacro MUI_HEADER_TEXT "Benutzer" "Für wen soll der ${PRODUCT} installiert werden?"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 40u "Für alle Benutzer installiert, steht der ${PRODUCT} im \
Startmenü jedes Benutzers dieses Computers; das erfordert Administratorrechte. Nur für Sie \
installiert, liegt er in Ihrem Benutzerordner und steht nur in Ihrem Startmenü; das geht auch \
ohne Administratorrechte."
  Pop $0
  ${NSD_CreateRadioButton} 10u 46u -10u 12u "Für alle Benutzer dieses Computers"
  Pop $ModeAllUsers
  UserInfo::GetName
  Pop $1
  ${NSD_CreateRadioButton} 10u 62u -10u 12u "Nur für mich ($1)"
  Pop $ModeCurrentUser
  ${If} $IsAdmin != 1
    EnableWindow $ModeAllUsers 0
    ${NSD_CreateLabel} 0 84u 100% 30u "Für alle Benutzer können nur Administratoren \
installieren. Starten Sie dazu das Installationsprogramm mit „Als Administrator ausführen“ \
(im Kontextmenü der Datei)."
    Pop $0
  ${EndIf}
  ${If} $Mode == "AllUsers"
    ${NSD_Check} $ModeAllUsers
  ${Else}
    ${NSD_Check} $ModeCurrentUser
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $ModeAllUsers $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Mode "AllUsers"
  ${Else}
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  Call UseMode
FunctionEnd

; The two kinds never share a folder: each uninstaller removes its folder's files, which
; would leave the other kind's shortcut and entry pointing at nothing. Aborts (on the folder
; page: stays there; in the section: exit code 2).
!macro RefuseFolderOfTheOtherKind
  ${If} $Mode == "AllUsers"
    ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "nur für Sie"
  ${Else}
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $1 "für alle Benutzer"
  ${EndIf}
  ${If} $0 == $INSTDIR
    MessageBox MB_OK|MB_ICONSTOP "In diesem Ordner ist der ${PRODUCT} bereits $1 installiert \
($INSTDIR).$\r$\n$\r$\nBitte wählen Sie einen anderen Ordner." /SD IDOK
    Abort
  ${EndIf}
!macroend

Function FolderPageLeave
  !insertmacro RefuseFolderOfTheOtherKind
FunctionEnd

Section "Programm"
  !insertmacro RefuseFolderOfTheOtherKind
  ; An earlier version of this kind installed in another folder than the one chosen now is
  ; removed first, so that one installation and one entry of each kind remain.
  ReadRegStr $1 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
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

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Comments" "${DESCRIPTION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ; KiB, as "Apps" shows it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; The uninstaller removes the installation it lies in: the kind whose entry names its folder;
; with no entry naming it (removed by hand), the kind whose place the folder is in (under the
; user's %LOCALAPPDATA%: the current user's). Removing an installation for all users needs
; administrator rights, one's own does not.
Function un.onInit
  !insertmacro ReadAccount
  StrCpy $Mode "AllUsers"
  SetShellVarContext current
  ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ReadRegStr $1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  StrLen $2 "$LOCALAPPDATA\"
  StrCpy $3 $INSTDIR $2
  ${If} $0 == $INSTDIR
    StrCpy $Mode "CurrentUser"
  ${ElseIf} $1 != $INSTDIR
  ${AndIf} $3 == "$LOCALAPPDATA\"
    StrCpy $Mode "CurrentUser"
  ${EndIf}
  ${If} $Mode == "AllUsers"
    ${If} $IsAdmin != 1
      MessageBox MB_OK|MB_ICONSTOP "Um den für alle Benutzer installierten ${PRODUCT} zu \
entfernen, sind Administratorrechte nötig.$\r$\n$\r$\nStarten Sie das Deinstallationsprogramm \
als Administrator." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    SetShellVarContext all
  ${EndIf}
FunctionEnd

Section "Uninstall"
  !insertmacro RemoveProgramFiles "$INSTDIR"
  ; The shortcut and the entry of this kind go with this installation, unless they belong to
  ; one in another folder.
  ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $0 == $INSTDIR
  ${OrIf} $0 == ""
    Delete "${SHORTCUT}"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  ${EndIf}
SectionEnd
