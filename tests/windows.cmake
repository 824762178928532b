# Process tests of the Windows executables, run under Wine by a host Python.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME windows_process
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/windows_test.py)
set(windows_env "TSCA_CONVERT_EXE=$<TARGET_FILE:tsca-convert>;WINE=${TSCA_WINE}")
if(TSCA_DESKTOP)
  list(APPEND windows_env "TSCA_EXE=$<TARGET_FILE:tsca>")
endif()
set_tests_properties(windows_process PROPERTIES ENVIRONMENT "${windows_env}")
