# Process tests of the Windows executables, run under Wine by a host Python.
# The window's tests carry the label "window": they need a wineserver with
# all its rights, while the others want one that cannot override file
# permissions (scripts/wine.sh).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(windows_env "TSCA_CONVERT_EXE=$<TARGET_FILE:tsca-convert>;WINE=${TSCA_WINE}")
if(TSCA_DESKTOP)
  # The launcher's tests start it with raw command lines, as Explorer does.
  add_executable(start_raw start_raw_win32.cpp)
  target_compile_options(start_raw PRIVATE -municode)
  target_link_options(start_raw PRIVATE -municode)
  list(APPEND windows_env "TSCA_EXE=$<TARGET_FILE:tsca>"
       "TSCA_HERE_EXE=$<TARGET_FILE:tsca-here>" "TSCA_START_RAW_EXE=$<TARGET_FILE:start_raw>")
endif()
foreach(suite converter window)
  add_test(NAME windows_${suite}
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_test.py ${suite})
  set_tests_properties(windows_${suite} PROPERTIES ENVIRONMENT "${windows_env}")
endforeach()
set_tests_properties(windows_window PROPERTIES LABELS window)
