# The panel windows of the simulator stand-in: element composition, screenshots,
# and the Qt windows with mouse, cursors and tooltips.
av_library(NAME simhost_view
  SOURCES panel_view_pictures.cpp panel_view.cpp panel_view_window.cpp gps_map.cpp map_labels.cpp application.cpp
  LIBS simhost_core av_gfx Qt6::Widgets)
# The X display is tried before the windows open (Qt ends the process when
# it cannot reach it).
find_package(X11)
if(X11_FOUND)
  target_link_libraries(simhost_view PRIVATE X11::X11)
  target_compile_definitions(simhost_view PRIVATE SIMHOST_HAVE_X11)
endif()

target_link_libraries(simhost PRIVATE simhost_view)

av_test(NAME simhost_view_tests LABEL simhost
  SOURCES tests/panel_view_test.cpp
  LIBS simhost_view)
simhost_exports(simhost_view_tests)
add_dependencies(simhost_view_tests simhost_test_module simhost)
target_compile_definitions(simhost_view_tests PRIVATE
  SIMHOST_TEST_MODULE="$<TARGET_FILE:simhost_test_module>"
  SIMHOST_PROGRAM="$<TARGET_FILE:simhost>")

av_bench(NAME simhost_view_bench SOURCES bench/panel_view_bench.cpp LIBS simhost_view)
if(TARGET simhost_view_bench)
  simhost_exports(simhost_view_bench)
  add_dependencies(simhost_view_bench simhost_test_module)
  target_compile_definitions(simhost_view_bench PRIVATE SIMHOST_TEST_MODULE="$<TARGET_FILE:simhost_test_module>")
endif()

# The GPS map's names over the world's airports (the laid-out root's files).
av_test(NAME simhost_gps_tests LABEL simhost SOURCES tests/gps_map_test.cpp LIBS simhost_view)
if(TARGET simhost_gps_tests)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${CMAKE_SOURCE_DIR}\" CALL add_dependencies simhost_gps_tests simroot)")
  target_compile_definitions(simhost_gps_tests PRIVATE SIMHOST_SIMROOT="${AV_SIMROOT}"
    SIMHOST_SCREENSHOTS="${CMAKE_BINARY_DIR}/screenshots/simhost")
endif()
