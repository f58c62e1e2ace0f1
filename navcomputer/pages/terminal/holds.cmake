# Holds: the RTE HOLD page, the racetrack and its export, the hold progress.
av_library(NAME nc_terminal_holds SOURCES
  hold_build.cpp
  hold_progress.cpp
  rte_hold_page.cpp
  hold_at.cpp
  startup/hold_pages_startup.cpp
  LIBS nc_route nc_navdata nc_link av_gfx Qt6::Core)
av_alone(nc_terminal_holds rte_hold_page.cpp hold_at.cpp startup/hold_pages_startup.cpp)
set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_terminal_holds)

av_test(NAME terminal_holds_tests LABEL terminal SOURCES
  tests/hold_build_test.cpp
  tests/hold_progress_test.cpp
  tests/rte_hold_page_test.cpp
  tests/hold_at_test.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/pages/route/tests/route_pages_fixture.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/route/tests/route_fixture.cpp
  ${CMAKE_SOURCE_DIR}/navcomputer/navdata/tests/test_fixture.cpp
  ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
  LIBS nc_terminal_holds nc_route_pages nc_route nc_input nc_cdu nc_app cdu_face_content)

av_fuzz(NAME hold_fuzz SOURCES fuzz/hold_fuzz.cpp LIBS nc_terminal_holds nc_route)

av_bench(NAME terminal_holds_bench SOURCES bench/hold_bench.cpp LIBS nc_terminal_holds nc_route)

# The hold pages on the world database through the key-script runner.
if(TARGET nc_input AND NOT AV_FUZZ)
  file(GLOB _th_scripts CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cdu)
  nc_cdu_script_tests(NAME terminal.scripts PREFIX terminal SCRIPTS ${_th_scripts} LABELS terminal
    OUT ${CMAKE_CURRENT_BINARY_DIR}/cdu_png)
endif()

# Key sequences over a whole route (SID, airways, STAR, hold) on the ground
# and in flight, with the gauge's figures and the pages checked after every
# key; page_figures.cpp compares the figures of the rendered pages.  The
# invariants are the harness's (fuzz/key_invariants.h) and every
# fuzz/*_invariants.cpp beside it, each registering its own checks.
file(GLOB _key_invariants CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/fuzz/*_invariants.cpp)
av_fuzz(NAME route_key_sequence_fuzz SOURCES fuzz/route_key_sequence_fuzz.cpp fuzz/page_figures.cpp
  fuzz/key_invariants.cpp ${_key_invariants}
  ${CMAKE_SOURCE_DIR}/navcomputer/navdata/tests/test_fixture.cpp
  LIBS nc_terminal_holds nc_terminal_pages nc_terminal nc_fix_info_page nc_perf_pages nc_perf_climb nc_perf_ref
    nc_route_pages nc_status nc_route nc_input nc_cdu nc_app)
