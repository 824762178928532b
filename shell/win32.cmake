# The desktop program on plain Win32: a GUI-subsystem executable whose
# resources hold the icon, the version and the stored description TFORM1.
target_sources(vcl PRIVATE
  vcl/win32/application_win32.cpp
  vcl/win32/display_win32.cpp
  vcl/win32/form_win32.cpp
  vcl/win32/native_win32.h)
target_link_libraries(vcl PUBLIC user32 gdi32)

set_target_properties(tsca PROPERTIES WIN32_EXECUTABLE ON)
tsca_add_resources(tsca ${CMAKE_CURRENT_SOURCE_DIR}/tsca.rc)
set_property(SOURCE tsca.rc APPEND PROPERTY OBJECT_DEPENDS
             ${CMAKE_CURRENT_SOURCE_DIR}/tscaunit.form)

# The launcher that Explorer's verbs and the Start menu start.
add_executable(tsca-here WIN32 launcher_win32.cpp inventory_folder.cpp)
target_compile_options(tsca-here PRIVATE -municode)
target_link_options(tsca-here PRIVATE -municode)
target_link_libraries(tsca-here PRIVATE conversion ole32 shell32 uuid)
tsca_add_resources(tsca-here ${CMAKE_CURRENT_SOURCE_DIR}/tsca-here.rc)
install(TARGETS tsca-here RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tsca)
