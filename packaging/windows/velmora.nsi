; The Windows installer: Velmora-<version>-win64-setup.exe, made by scripts/package-installer.sh.
;
; Installs the VST3 bundle into %CommonProgramFiles%\VST3 (the 64-bit folder every VST3 host
; scans), the Standalone app and the offline tool into %ProgramFiles%\Velmora, a Start-menu entry
; for the app and, when chosen (off by default; /PATH on a silent install's command line), the
; tool's folder on the system PATH. The uninstaller, registered under Add/Remove Programs, removes
; exactly that and never the user's presets in %APPDATA%\Quorvane\Velmora. An installation over an
; older one replaces it in place.
;
; Defined by the caller: VERSION (1.2.3), STAGE (the folder holding Velmora.exe, cli\velmora.exe,
; Velmora.vst3 and LICENSE.txt), OUTFILE.
;
; NSIS strings hold at most NSIS_MAX_STRLEN characters: a PATH that long is left alone (and the
; user told), never written back cut short.

; A 64-bit installer: Velmora is for 64-bit Windows only, and it runs where only 64-bit Wine is.
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times in the installer: the same sources make the same installer.
SetDateSave off
RequestExecutionLevel admin
ManifestDPIAware true

!include "MUI2.nsh"
!include "x64.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "WinMessages.nsh"

!define PRODUCT "Velmora"
!define PUBLISHER "Quorvane."
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define OWN_KEY "Software\Quorvane\Velmora"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Velmora (VST3 plug-in, app and offline tool)" SecMain
    SectionIn RO
    SetShellVarContext all

    ; An older version's bundle goes first, so that none of its files outlive the upgrade.
    RMDir /r "$COMMONFILES64\VST3\Velmora.vst3"
    SetOutPath "$COMMONFILES64\VST3\Velmora.vst3"
    File /r "${STAGE}\Velmora.vst3\*.*"

    SetOutPath "$INSTDIR"
    File "${STAGE}\Velmora.exe"
    File "${STAGE}\LICENSE.txt"
    SetOutPath "$INSTDIR\cli"
    File "${STAGE}\cli\velmora.exe"
    SetOutPath "$INSTDIR"

    CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\Velmora.exe"

    WriteUninstaller "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${OWN_KEY}" "InstallDir" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Velmora.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "$COMMONFILES64\VST3\Velmora.vst3" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section /o "Add the offline tool (velmora) to the PATH" SecPath
    ReadRegStr $0 HKLM "${OWN_KEY}" "AddedToPath"
    ${If} $0 != ""
        Return ; an earlier installation put it there already
    ${EndIf}
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $1 $0
    IntOp $1 $1 + 1
    ${If} $1 >= ${NSIS_MAX_STRLEN}
        MessageBox MB_ICONEXCLAMATION "The PATH is too long for this installer to change safely. Add $INSTDIR\cli to it yourself." /SD IDOK
        Return
    ${EndIf}
    ${If} $0 == ""
        StrCpy $0 "$INSTDIR\cli"
    ${Else}
        StrCpy $0 "$0;$INSTDIR\cli"
    ${EndIf}
    WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $0
    WriteRegStr HKLM "${OWN_KEY}" "AddedToPath" "$INSTDIR\cli"
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
SectionEnd

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "Velmora needs 64-bit Windows." /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
    ; An upgrade goes where the older version is.
    ReadRegStr $0 HKLM "${OWN_KEY}" "InstallDir"
    ${If} $0 != ""
        StrCpy $INSTDIR $0
    ${EndIf}
    ; /PATH on the command line chooses the PATH entry (for silent installs).
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/PATH" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SecPath} ${SF_SELECTED}
    ${EndIf}
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

; Removes one entry from a ;-separated list: $R0 the list, $R1 the entry; the result in $R0.
Function un.RemoveFromList
    Push $R2
    Push $R3
    Push $R4
    StrCpy $R2 "" ; the result so far
    loop:
        ${If} $R0 == ""
            Goto done
        ${EndIf}
        ; the next item up to ';'
        StrCpy $R3 0
        find:
            StrCpy $R4 $R0 1 $R3
            ${If} $R4 != ";"
            ${AndIf} $R4 != ""
                IntOp $R3 $R3 + 1
                Goto find
            ${EndIf}
        StrCpy $R4 $R0 $R3
        IntOp $R3 $R3 + 1
        StrCpy $R0 $R0 "" $R3
        ${If} $R4 != $R1
            ${If} $R2 == ""
                StrCpy $R2 $R4
            ${Else}
                StrCpy $R2 "$R2;$R4"
            ${EndIf}
        ${EndIf}
        Goto loop
    done:
    StrCpy $R0 $R2
    Pop $R4
    Pop $R3
    Pop $R2
FunctionEnd

Section "Uninstall"
    SetShellVarContext all

    ReadRegStr $R1 HKLM "${OWN_KEY}" "AddedToPath"
    ${If} $R1 != ""
        ReadRegStr $R0 HKLM "${ENVIRONMENT_KEY}" "Path"
        StrLen $R2 $R0
        IntOp $R2 $R2 + 1
        ${If} $R2 >= ${NSIS_MAX_STRLEN}
            MessageBox MB_ICONEXCLAMATION "The PATH is too long for this uninstaller to change safely. Remove $R1 from it yourself." /SD IDOK
        ${Else}
            Call un.RemoveFromList
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" $R0
        ${EndIf}
        SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
    ${EndIf}

    Delete "$SMPROGRAMS\Velmora.lnk"
    RMDir /r "$COMMONFILES64\VST3\Velmora.vst3"

    Delete "$INSTDIR\cli\velmora.exe"
    RMDir "$INSTDIR\cli"
    Delete "$INSTDIR\Velmora.exe"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${OWN_KEY}"
    DeleteRegKey /ifempty HKLM "Software\Quorvane"
    ; The presets in %APPDATA%\Quorvane\Velmora are the user's: they stay.
SectionEnd
