# ALTERNATE DESTS and the nearest-airport search.
av_library(NAME nc_alternates SOURCES
  alternates/alternates.cpp
  alternates/alternates_page.cpp
  LIBS nc_navdata nc_link av_gfx Qt6::Core)
set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_alternates)

av_test(NAME alternates_tests LABEL terminal SOURCES
  tests/alternates_test.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/route/tests/route_fixture.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/navdata/tests/test_fixture.cpp
  ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
  LIBS nc_alternates nc_route nc_input nc_cdu nc_app cdu_face_content)

av_bench(NAME alternates_bench SOURCES bench/alternates_bench.cpp
  LIBS nc_alternates nc_input nc_cdu nc_app nc_navdata)
if(TARGET alternates_bench)
  target_compile_definitions(alternates_bench PRIVATE ALTERNATES_SIMROOT="${AV_SIMROOT}")
endif()
if(TARGET alternates_tests)
  target_compile_definitions(alternates_tests PRIVATE ALTERNATES_PNG_DIR="${CMAKE_CURRENT_BINARY_DIR}/png"
    ALTERNATES_SIMROOT="${AV_SIMROOT}")
endif()
