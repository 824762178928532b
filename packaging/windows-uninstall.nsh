; Everything windows-install.nsh added.
DeleteRegKey SHCTX "Software\Classes\SystemFileAssociations\.dat\shell\tsca.convert"
DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.dat\shell"
DeleteRegKey /ifempty SHCTX "Software\Classes\SystemFileAssociations\.dat"
DeleteRegKey SHCTX "Software\Classes\Directory\shell\tsca.convert"
DeleteRegKey SHCTX "Software\Classes\Directory\Background\shell\tsca.convert"
Delete "$SMPROGRAMS\$STARTMENU_FOLDER\TSCA command prompt.lnk"
Delete "$SMPROGRAMS\$STARTMENU_FOLDER\TSCA in the browser.lnk"
