; The installer's own version resource, and the helpers the install uses.
!include FileFunc.nsh
VIProductVersion @PROJECT_VERSION@.0
VIAddVersionKey /LANG=0 ProductName "tsca"
VIAddVersionKey /LANG=0 ProductVersion "@PROJECT_VERSION@"
VIAddVersionKey /LANG=0 FileVersion "@PROJECT_VERSION@"
VIAddVersionKey /LANG=0 CompanyName "The tsca developers"
VIAddVersionKey /LANG=0 FileDescription "tsca installer"
VIAddVersionKey /LANG=0 LegalCopyright "MIT licence"
