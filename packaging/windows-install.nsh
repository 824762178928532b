; Explorer's verbs, for the current user or all users as the install mode
; says (SHCTX): on a file named tscainv.dat (AppliesTo keeps every other
; .dat file out), on a folder and on a folder's background, each running
; tsca in that folder through tsca-here.exe, which hands the folder over.
!macro TscaVerb KEY LABEL ARGUMENT
  WriteRegStr SHCTX "${KEY}" "" "${LABEL}"
  WriteRegStr SHCTX "${KEY}" "Icon" "$INSTDIR\tsca.exe"
  WriteRegStr SHCTX "${KEY}\command" "" '"$INSTDIR\tsca-here.exe" "${ARGUMENT}"'
!macroend
!insertmacro TscaVerb "Software\Classes\SystemFileAssociations\.dat\shell\tsca.convert" "Convert with TSCA" "%1"
WriteRegStr SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\tsca.convert" "AppliesTo" 'System.FileName:="tscainv.dat"'
; On .csv and .zip files a verb beside their own programs', never the
; default: it shows on every such file, and tsca converts only the agency's
; table or the ZIP that holds it, refusing any other file in a box.
!insertmacro TscaVerb "Software\Classes\SystemFileAssociations\.csv\shell\tsca.convert" "Convert with TSCA" "%1"
!insertmacro TscaVerb "Software\Classes\SystemFileAssociations\.zip\shell\tsca.convert" "Convert with TSCA" "%1"
!insertmacro TscaVerb "Software\Classes\Directory\shell\tsca.convert" "Convert the TSCA listing here" "%1"
!insertmacro TscaVerb "Software\Classes\Directory\Background\shell\tsca.convert" "Convert the TSCA listing here" "%V"

; The rest of the Add/Remove Programs entry (TSCA_UNINSTALL_KEY, the
; installer script's): where, how large (KB), and no Modify or Repair.
WriteRegStr SHCTX "${TSCA_UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
WriteRegDWORD SHCTX "${TSCA_UNINSTALL_KEY}" "NoModify" 1
WriteRegDWORD SHCTX "${TSCA_UNINSTALL_KEY}" "NoRepair" 1
; No web address to give: help is the installed README, whose last section
; says where to report problems.
WriteRegStr SHCTX "${TSCA_UNINSTALL_KEY}" "HelpLink" "$INSTDIR\README.txt"
${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
IntFmt $0 "0x%08X" $0
WriteRegDWORD SHCTX "${TSCA_UNINSTALL_KEY}" "EstimatedSize" $0

; The converter as a page, opened in the default browser, where the build
; carries it.
IfFileExists "$INSTDIR\tsca.html" 0 +2
  CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\TSCA in the browser.lnk" "$INSTDIR\tsca.html"

; A command prompt with tsca-convert on its PATH, started in the user's
; Documents, where the listings are and where a standard user may write
; (a shortcut starts in the folder SetOutPath last named); for an install
; for all users, whose one shortcut serves every user, the Public Documents.
SetOutPath "$DOCUMENTS"
CreateShortCut "$SMPROGRAMS\$STARTMENU_FOLDER\TSCA command prompt.lnk" "$SYSDIR\cmd.exe" \
  '/k set "PATH=$INSTDIR;%PATH%" && tsca-convert --version' "$INSTDIR\tsca.exe"
SetOutPath "$INSTDIR"
