# The route map window "Map View": its drawing, the window the code can
# open, their tests, the benchmark and the inspection aid that writes
# pictures of both views.  Like every part it names no other part as a link
# item: the frame (the program's link) comes with the program and the tests.
if(TARGET nc_app AND TARGET nc_route)
  av_library(NAME nc_map SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/map_canvas.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/map_window.cpp
    LIBS nc_route nc_navdata nc_link Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_map)

  av_library(NAME nc_map_fixture SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/map_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/map_pictures.cpp
    LIBS nc_map)

  av_test(NAME map_window_tests LABEL extras SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/map_view_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/map_window_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_map_fixture nc_map nc_app)
  if(TARGET map_window_tests)
    target_compile_definitions(map_window_tests PRIVATE MAP_PNG_DIR="${CMAKE_CURRENT_BINARY_DIR}/png/map")
  endif()

  if(NOT AV_FUZZ)
    av_program(NAME map_window_shots SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/map_shots_main.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
      LIBS nc_map_fixture nc_map nc_app)
  endif()

  av_bench(NAME map_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/map_bench.cpp LIBS nc_map_fixture nc_map nc_app)
endif()
