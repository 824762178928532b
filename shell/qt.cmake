# The desktop program on Qt 6 Widgets.
find_package(Qt6 REQUIRED COMPONENTS Widgets)

target_sources(vcl PRIVATE
  vcl/qt/application_qt.cpp
  vcl/qt/display_posix.cpp
  vcl/qt/form_qt.cpp
  vcl/qt/native_qt.h)
set_target_properties(vcl PROPERTIES AUTOMOC ON)
target_link_libraries(vcl PUBLIC Qt6::Widgets)

target_sources(tscaunit PRIVATE tscaunit_qt.cpp tscaunit.ui tsca.qrc)
set_target_properties(tscaunit PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)

foreach(size 16 32 48 64 128 256)
  install(FILES icons/tsca-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tsca.png COMPONENT tsca)
endforeach()

if(TSCA_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  add_executable(shell_tests tscaunit_test.cpp)
  set_target_properties(shell_tests PROPERTIES AUTOMOC ON)
  target_link_libraries(shell_tests PRIVATE tscaunit Qt6::Test)
  add_test(NAME shell_window COMMAND shell_tests)
  set_tests_properties(shell_window PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TSCA_SOURCE_DIR=${PROJECT_SOURCE_DIR}" LABELS unit)
endif()
