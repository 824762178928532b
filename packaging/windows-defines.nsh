; The installer's own version resource, and the helpers the install uses.
!include FileFunc.nsh
VIProductVersion @PROJECT_VERSION@.0
VIAddVersionKey /LANG=0 ProductName "tsca"
VIAddVersionKey /LANG=0 ProductVersion "@PROJECT_VERSION@"
VIAddVersionKey /LANG=0 FileVersion "@PROJECT_VERSION@"
VIAddVersionKey /LANG=0 CompanyName "The tsca developers"
VIAddVersionKey /LANG=0 FileDescription "tsca installer"
VIAddVersionKey /LANG=0 LegalCopyright "MIT licence"

; Deletes the key only where nothing is left in it: no subkey, no value,
; not even a default one (DeleteRegKey /ifempty looks at subkeys alone).
!macro TscaDeleteKeyIfEmpty KEY
  ClearErrors
  EnumRegKey $R7 SHCTX "${KEY}" 0
  EnumRegValue $R8 SHCTX "${KEY}" 0
  ReadRegStr $R9 SHCTX "${KEY}" ""
  ${If} $R7 == ""
  ${AndIf} $R8 == ""
  ${AndIf} $R9 == ""
    DeleteRegKey /ifempty SHCTX "${KEY}"
  ${EndIf}
!macroend
