# GoogleTest for the build's own platform, and one way to register a suite.
if(CMAKE_CROSSCOMPILING)
  # Debian's GoogleTest libraries are built for the host; the cross build
  # compiles GoogleTest from the sources Debian ships beside them.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# Each case its own CTest test where starting the binary is cheap; under an
# emulator (Wine), whose every start costs a second or more, the suite is one
# test that runs all its cases.
# Every suite carries the label "unit".
function(tsca_add_gtest target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS unit)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
  endif()
endfunction()
