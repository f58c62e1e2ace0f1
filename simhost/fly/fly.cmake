# The flight runner: one closed-loop flight of Gaugepack and Navcomputer in
# the simulator stand-in, its log, picture and verdict.
av_library(NAME simhost_fly SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/flight_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/flight_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/track_png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runner.cpp
  LIBS simhost_core Qt6::Gui)

av_program(NAME fly SOURCES ${CMAKE_CURRENT_LIST_DIR}/main.cpp LIBS simhost_fly)
simhost_exports(fly)

av_test(NAME simhost_fly_tests LABEL fly
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/flight_file_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/flight_check_test.cpp
  LIBS simhost_fly)
if(TARGET simhost_fly_tests)
  simhost_exports(simhost_fly_tests)
endif()

# The runner as a program on the laid-out root.
av_test(NAME simhost_fly_process_tests LABEL fly SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fly_process_test.cpp)
if(TARGET simhost_fly_process_tests)
  target_compile_definitions(simhost_fly_process_tests PRIVATE FLY_PROGRAM="$<TARGET_FILE:fly>")
  add_dependencies(simhost_fly_process_tests fly)
  if(TARGET simroot)
    add_dependencies(simhost_fly_process_tests simroot)
  endif()
endif()
