# Terminal procedures: the SID and STAR files and lists, building them into
# the route, and the DEP/ARR INDEX, DEPARTURES and ARRIVALS pages.
av_library(NAME nc_terminal SOURCES
  procedure_file.cpp
  procedure_lists.cpp
  procedure_build.cpp
  LIBS nc_route)

av_library(NAME nc_terminal_pages SOURCES
  runway_record.cpp
  procedure_page.cpp
  departures_page.cpp
  departure_runway_change.cpp
  arrivals_page.cpp
  chart_loader.cpp
  dep_arr_index.cpp
  terminal_registry.cpp
  startup/terminal_startup.cpp
  LIBS nc_terminal nc_route nc_navdata nc_link av_gfx Qt6::Core)
set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_terminal_pages)

av_test(NAME terminal_tests LABEL terminal SOURCES
  tests/terminal_fixture.cpp
  tests/procedure_lists_test.cpp
  tests/procedure_build_test.cpp
  ../../route/tests/route_fixture.cpp
  ../../navdata/tests/test_fixture.cpp
  LIBS nc_terminal)

if(TARGET nc_input)
  av_test(NAME terminal_pages_tests LABEL terminal SOURCES
    tests/terminal_fixture.cpp
    tests/terminal_pages_test.cpp
    ../../route/tests/route_fixture.cpp
    ../../navdata/tests/test_fixture.cpp
    ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_terminal_pages nc_terminal nc_route nc_input nc_cdu nc_app cdu_face_content)
endif()

av_fuzz(NAME procedure_file_fuzz SOURCES fuzz/procedure_file_fuzz.cpp LIBS nc_terminal)

if(TARGET nc_input)
  av_bench(NAME terminal_bench SOURCES bench/terminal_bench.cpp
    LIBS nc_terminal_pages nc_terminal nc_route nc_input nc_cdu nc_app cdu_face_content)
  if(TARGET terminal_bench)
    target_compile_definitions(terminal_bench PRIVATE TERMINAL_SIMROOT="${AV_SIMROOT}")
    if(TARGET procedures_data)
      add_dependencies(terminal_bench procedures_data)
    endif()
  endif()
endif()
