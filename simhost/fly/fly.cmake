# The flight runner: one closed-loop flight of Gaugepack and Navcomputer in
# the simulator stand-in, its log, picture and verdict.
av_library(NAME simhost_fly SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/flight_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_check_approach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_check_lateral.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_check_hold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runway_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/power_hands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/speed_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_configuration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_descent.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_above.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_figures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_localiser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_arming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_route.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_turn.cpp
  ${CMAKE_CURRENT_LIST_DIR}/approach_hold.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_parts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_hands.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runner.cpp
  LIBS simhost_core Qt6::Gui)

av_program(NAME fly SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS simhost_fly)
simhost_exports(fly)

av_test(NAME simhost_fly_tests LABEL fly
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/flight_file_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/flight_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/runway_check_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_energy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/flight_check_approach_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/flight_check_lateral_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/flight_check_hold_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/speed_watch_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_arming_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_picture_flown_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_join_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_offset_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_converging_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_join_turn_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_close_join_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_step_on_join_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/approach_above_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_above_flown_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_above_rollout_flown_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_at_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_beside_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/approach_energy_flown_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_turn_flown_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_steep_step_flown_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/approach_localiser_first_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/approach_intercept_beside_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/antimeridian_test.cpp
  LIBS simhost_fly nc_navdata)
if(TARGET simhost_fly_tests)
  simhost_exports(simhost_fly_tests)
endif()
# File-local names that clash with a neighbour's in a batch (see av_test).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/approach_above_test.cpp
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
av_alone(simhost_fly ${CMAKE_CURRENT_LIST_DIR}/approach_above.cpp)

# The flight generator: flights drawn at random from the world, seeded
# (scripts/fly-generated flies a table of them in the release build).
av_library(NAME simhost_flightgen SOURCES ${CMAKE_CURRENT_LIST_DIR}/gen/flight_gen.cpp ${CMAKE_CURRENT_LIST_DIR}/gen/gen_world.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gen/gen_cruise.cpp ${CMAKE_CURRENT_LIST_DIR}/gen/gen_routes.cpp ${CMAKE_CURRENT_LIST_DIR}/gen/gen_script.cpp
  LIBS simhost_fly nc_navdata nc_perf_vnav nc_terminal)
av_program(NAME flightgen SOURCES ${CMAKE_CURRENT_LIST_DIR}/gen/gen_main.cpp LIBS simhost_flightgen)
av_test(NAME simhost_flightgen_tests LABEL fly SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/flight_gen_test.cpp LIBS simhost_flightgen)
# Its key scripts played on the FMC (the key-script runner on the laid-out
# root, added with Navcomputer after this folder), for a few seeds: every
# entry taken, everything built as typed.
function(simhost_flightgen_scripts_test)
  if(TARGET flightgen AND TARGET cdu_script AND NOT AV_FUZZ)
    add_test(NAME simhost_flightgen_scripts_taken
      COMMAND ${CMAKE_COMMAND} -DFLIGHTGEN=$<TARGET_FILE:flightgen>
              "-DRUNNER=${AV_SIMROOT}/Skyrail Software/Waypoint Navigator/cdu_script" -DSIMROOT=${AV_SIMROOT}
              -DOUT=${CMAKE_BINARY_DIR}/simhost/flightgen_scripts "-DSEEDS=1;2026;7101" -DCOUNT=12
              -P ${CMAKE_SOURCE_DIR}/simhost/fly/tests/gen_scripts_taken.cmake)
    # Registered last of all: its COST (about its seconds) starts it early in
    # a fresh clone, where CTest has no times of its own.
    set_tests_properties(simhost_flightgen_scripts_taken PROPERTIES LABELS "fly;cdu" COST 150
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL simhost_flightgen_scripts_test)

# The runner as a program on the laid-out root.
# Its flight on links to the laid-out root watches that root, where the tests
# that run the module keep their VNAV log: it takes their lock.
av_test(NAME simhost_fly_process_tests LABEL fly LOCK simroot_module SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fly_process_test.cpp)
if(TARGET simhost_fly_process_tests)
  target_compile_definitions(simhost_fly_process_tests PRIVATE FLY_PROGRAM="$<TARGET_FILE:fly>")
  add_dependencies(simhost_fly_process_tests fly)
  if(TARGET simroot)
    add_dependencies(simhost_fly_process_tests simroot)
  endif()
endif()

# The shipped flights.  The short one and the ILS flight (the longer
# route, then the approach to the decision height) run with the tests (a
# minute or a few of wall time each in the dev build); the longer one and
# the departure only in the release build, under their own label, which
# scripts/bench runs.
# Each flight has a simulator root of its own under its output folder.
set(_fly_flights ${CMAKE_SOURCE_DIR}/flights)
# A flight's verdict held against the line the README shows for it, with the
# other figures it quotes from the flight; with a picture of docs/ as a
# fifth argument, that picture against the one the flight drew.  It runs
# after the flight's test (fly.NAME or fly.approach.NAME), whether that
# passed or failed: the README shows a failing flight's line too.
function(fly_verdict_check test name out label)
  set(_picture "")
  if(ARGC GREATER 4)
    set(_picture -DPICTURE=${out}/${name}.png -DSHOWN=${ARGV4})
  endif()
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DTXT=${out}/${name}.txt
    -DNAME=${name} ${_picture} -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/verdict_check.cmake)
  string(REGEX REPLACE "[.]readme$" "" _flight ${test})
  set_tests_properties(${test} PROPERTIES LABELS ${label} DEPENDS ${_flight})
endfunction()
if(NOT AV_FUZZ)
  # The flights are the longest tests: their COST (about their seconds in the
  # dev build) starts them first where CTest has no times of its own yet (a
  # fresh clone), so that the last minutes are not one flight on one core.
  add_test(NAME fly.short
    COMMAND fly ${_fly_flights}/short.flight --simroot ${AV_SIMROOT} --out ${CMAKE_BINARY_DIR}/flights/short)
  set_tests_properties(fly.short PROPERTIES LABELS fly TIMEOUT 900 COST 90
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
  add_test(NAME fly.ils
    COMMAND fly ${_fly_flights}/ils.flight --simroot ${AV_SIMROOT} --out ${CMAKE_BINARY_DIR}/flights/ils)
  set_tests_properties(fly.ils PROPERTIES LABELS fly TIMEOUT 900 COST 130
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
  # The README's table of approaches: a row and a verdict line for every flight.
  add_test(NAME fly.readme_approach_rows COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md
    -DFLIGHTS=${_fly_flights}/approaches -P ${CMAKE_CURRENT_LIST_DIR}/readme_rows.cmake)
  set_tests_properties(fly.readme_approach_rows PROPERTIES LABELS fly)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    # One flight of the table with the tests (a few minutes of wall time in
    # the dev build).  Its verdict is held against the README's line in the
    # release build only: the sanitizer build's figures differ from it in
    # the last foot and tenth of a mile.
    add_test(NAME fly.approach.kjfk04r
      COMMAND fly ${_fly_flights}/approaches/kjfk04r.flight --simroot ${AV_SIMROOT}
        --out ${CMAKE_BINARY_DIR}/flights/approaches/kjfk04r)
    set_tests_properties(fly.approach.kjfk04r PROPERTIES LABELS fly TIMEOUT 900 COST 100
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null;ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    add_test(NAME fly.long
      COMMAND fly ${_fly_flights}/long.flight --simroot ${AV_SIMROOT} --out ${CMAKE_BINARY_DIR}/flights/long)
    set_tests_properties(fly.long PROPERTIES LABELS flight-long TIMEOUT 1800
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null")
    # The README's example verdicts, figures and pictures of the three
    # flights, as the release build flies them (the sanitizer build's
    # figures may differ in the last foot).
    fly_verdict_check(fly.short.readme short ${CMAKE_BINARY_DIR}/flights/short fly ${CMAKE_SOURCE_DIR}/docs/flight-short.png)
    fly_verdict_check(fly.ils.readme ils ${CMAKE_BINARY_DIR}/flights/ils fly ${CMAKE_SOURCE_DIR}/docs/flight-ils.png)
    fly_verdict_check(fly.long.readme long ${CMAKE_BINARY_DIR}/flights/long flight-long
      ${CMAKE_SOURCE_DIR}/docs/flight-long.png)
    # The departures whose restrictions hold the climb (flights/departure*.flight),
    # each verdict against the README's line for it.
    file(GLOB _fly_departures CONFIGURE_DEPENDS ${_fly_flights}/departure*.flight)
    foreach(_flight IN LISTS _fly_departures)
      get_filename_component(_name ${_flight} NAME_WE)
      add_test(NAME fly.${_name}
        COMMAND fly ${_flight} --simroot ${AV_SIMROOT} --out ${CMAKE_BINARY_DIR}/flights/${_name})
      set_tests_properties(fly.${_name} PROPERTIES LABELS flight-long TIMEOUT 1800
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null")
      fly_verdict_check(fly.${_name}.readme ${_name} ${CMAKE_BINARY_DIR}/flights/${_name} flight-long)
    endforeach()
    # The table of ILS approaches across the world data (flights/approaches).
    file(GLOB _fly_approaches CONFIGURE_DEPENDS ${_fly_flights}/approaches/*.flight)
    # Each flight's verdict against the README's line for it.
    foreach(_flight IN LISTS _fly_approaches)
      get_filename_component(_name ${_flight} NAME_WE)
      add_test(NAME fly.approach.${_name}
        COMMAND fly ${_flight} --simroot ${AV_SIMROOT} --out ${CMAKE_BINARY_DIR}/flights/approaches/${_name})
      set_tests_properties(fly.approach.${_name} PROPERTIES LABELS flight-long TIMEOUT 1800
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ALSOFT_DRIVERS=null")
      fly_verdict_check(fly.approach.${_name}.readme ${_name} ${CMAKE_BINARY_DIR}/flights/approaches/${_name} flight-long)
    endforeach()
  endif()
endif()

av_bench(NAME fly_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/fly_bench.cpp)
if(TARGET fly_bench)
  target_compile_definitions(fly_bench PRIVATE FLY_PROGRAM="$<TARGET_FILE:fly>" FLY_FLIGHTS="${_fly_flights}"
    FLY_SIMROOT="${AV_SIMROOT}")
  add_dependencies(fly_bench fly)
endif()
