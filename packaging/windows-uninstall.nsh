; Everything windows-install.nsh added.
DeleteRegKey SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\tsca.convert"
DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.dat\shell"
DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.dat"
DeleteRegKey SHCTX "Software\Classes\Directory\shell\tsca.convert"
DeleteRegKey SHCTX "Software\Classes\Directory\Background\shell\tsca.convert"
!insertmacro MUI_STARTMENU_GETFOLDER Application $0
Delete "$SMPROGRAMS\$0\TSCA command prompt.lnk"
Delete "$SMPROGRAMS\$0\TSCA in the browser.lnk"
