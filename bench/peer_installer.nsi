; The peer yardstick of bench/startup: a small NSIS installer with the usual modern pages
; (welcome, folder, install), built as a 64-bit Unicode program that asks for elevation.
;   makensis -DOUTFILE=<exe> peer_installer.nsi
Unicode true
Target amd64-unicode
RequestExecutionLevel admin
ManifestDPIAware true
!include "MUI2.nsh"

Name "Bench Peer"
Caption "Bench Peer Setup"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Bench Peer"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Files"
    SetOutPath "$INSTDIR"
SectionEnd
