# The Windows packages: a ZIP to unzip and run, and a 64-bit NSIS installer
# with a Start-menu entry and an uninstaller.
configure_file(README-windows.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
# Every text file with Windows' line ends, for the Notepad of older systems.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY
               NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)
if(TSCA_PAGE)
  install(FILES ${TSCA_PAGE} DESTINATION .)
endif()

set(CPACK_GENERATOR ZIP NSIS)
# One package of everything: the components exist for the Debian packages,
# and NSIS takes no "-" in their names anyway.
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_PACKAGE_NAME tsca)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The tsca developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert the TSCA inventory listing into a JCAMP-DX mass-spectral library")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY tsca)
# One key for every version, so that a new install finds the old one and
# replaces it instead of leaving it orphaned; and the licence page shows
# the licence.
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY tsca)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
# Our own installer script (nsis/NSIS.template.in): CPack's asks for
# administrator rights always and looks for an earlier install under HKLM
# only, where a per-user install needs neither.
set(CMAKE_MODULE_PATH ${CMAKE_CURRENT_SOURCE_DIR}/nsis ${CMAKE_MODULE_PATH})
set(CPACK_STRIP_FILES ON)

# Debian's NSIS builds 32-bit installers unless told otherwise, and those
# neither run on a 64-bit-only Wine nor install into the 64-bit folders.
# Plain NSIS in files of their own, free of CMake's quoting: the installer's
# version resource, Explorer's verbs, the Add/Remove Programs entry, the
# command prompt, and their removal.
foreach(part defines install uninstall)
  configure_file(windows-${part}.nsh ${CMAKE_CURRENT_BINARY_DIR}/windows-${part}.nsh @ONLY)
endforeach()
set(CPACK_NSIS_DEFINES "Target amd64-unicode
!include '${CMAKE_CURRENT_BINARY_DIR}/windows-defines.nsh'")
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "!include '${CMAKE_CURRENT_BINARY_DIR}/windows-install.nsh'")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "!include '${CMAKE_CURRENT_BINARY_DIR}/windows-uninstall.nsh'")
set(CPACK_NSIS_MUI_ICON ${TSCA_RESOURCE_DIR}/tsca.ico)
set(CPACK_NSIS_MUI_UNIICON ${TSCA_RESOURCE_DIR}/tsca.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME tsca.exe)
set(CPACK_NSIS_DISPLAY_NAME "tsca")
set(CPACK_NSIS_PACKAGE_NAME "tsca")

# Packages are made by scripts/package.sh, which builds the page first.
configure_file(require_page.cmake ${CMAKE_CURRENT_BINARY_DIR}/require_page.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/require_page.cmake)
include(CPack)
