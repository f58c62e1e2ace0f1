# FIX INFO: the crossing geometry is pure logic (nc_fix_geometry), the page
# and its refresh draw and queue through the frame.
av_library(NAME nc_fix_geometry SOURCES fix_info/fix_geometry.cpp LIBS nc_route nc_navdata)
av_library(NAME nc_fix_info_page SOURCES
  fix_info/fix_info_page.cpp
  fix_info/fix_refresh.cpp
  fix_info/fix_info_registry.cpp
  fix_info/startup/terminal_startup.cpp
  LIBS nc_fix_geometry nc_route nc_navdata nc_link av_gfx av_winsys Qt6::Core)
set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_fix_info_page)

av_test(NAME fix_info_tests LABEL terminal SOURCES
  tests/fix_geometry_test.cpp
  tests/fix_info_page_test.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/route/tests/route_fixture.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/navdata/tests/test_fixture.cpp
  ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
  LIBS nc_fix_info_page nc_fix_geometry nc_route nc_input nc_cdu nc_app cdu_face_content)

av_bench(NAME fix_info_bench SOURCES bench/fix_info_bench.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/route/tests/route_fixture.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/navdata/tests/test_fixture.cpp
  LIBS nc_fix_info_page nc_fix_geometry nc_route nc_input nc_cdu nc_app cdu_face_content GTest::gtest)

if(TARGET nc_input)
  av_fuzz(NAME fix_info_keys_fuzz SOURCES fuzz/fix_info_keys_fuzz.cpp
    LIBS nc_fix_info_page nc_fix_geometry nc_route nc_input nc_cdu nc_app)
endif()
