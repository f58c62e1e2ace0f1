# Registers a GoogleTest program's cases with CTest.  By default the whole
# program is one CTest test, "<program>": one process runs every case.
#
# A test process pays the sanitizers' start-up (some half a second of
# processor time: the loader's relocations, the shadow memory's first
# touch, the leak check's scan at the end), Qt's and the fixtures' shared
# set-up once, so one process per program instead of one per suite or case
# takes a fraction of the processor time.  A failing program's output
# (printed by the dev test preset) ends with GoogleTest's list of the cases
# that failed; run one suite or case alone with the program's
# --gtest_filter=<Suite>.* or --gtest_filter=<Suite>.<Case>.
#
# EACH_SUITE: one CTest test per test suite, "<program>.<Suite>" (the program
# with --gtest_filter=<Suite>.*), for a program whose suites are long
# closed-loop tables: one test of all of them would hold one processor for
# many minutes at the end of a run, near the test timeout.  A value-
# parameterised suite's rows there are a test each, "<program>.<Suite>.<Case>"
# (a table of rows, each of hundreds of flights).  EACH_CASE: one
# test per case, "<program>.<Suite>.<Case>", for a program whose cases
# cannot share a process.  Their suites or cases are listed when CTest
# starts (as gtest_discover_tests' PRE_TEST mode does), so a test program is
# not run at build time.

set(AV_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/list_test_suites.cmake")

# av_add_test_suites(<target> <runner-list> PROGRAM|SUITES|EACH_CASE <property> <value> ...)
# PROGRAM: one test of the whole program; SUITES: one test per suite;
# EACH_CASE: one test per case, for a program whose cases need a process each.
function(av_add_test_suites target runner grouping)
  if(grouping STREQUAL "PROGRAM")
    add_test(NAME ${target} COMMAND ${runner} $<TARGET_FILE:${target}>)
    # A program that runs no case fails, as a listing without suites does.
    set_tests_properties(${target} PROPERTIES ${ARGN}
      FAIL_REGULAR_EXPRESSION "\\[==========\\] Running 0 tests from")
    return()
  endif()
  set(each_case OFF)
  if(grouping STREQUAL "EACH_CASE")
    set(each_case ON)
  endif()
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  string(CONCAT content
    "set(AV_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
    "set(AV_PREFIX [==[${target}]==])\n"
    "set(AV_RUNNER [==[${runner}]==])\n"
    "set(AV_PROPERTIES [==[${ARGN}]==])\n"
    "set(AV_EACH_CASE ${each_case})\n"
    "set(AV_TESTS_FILE [==[${base}_tests.cmake]==])\n"
    "set(AV_INCLUDE_FILE [==[${base}_include.cmake]==])\n"
    "include([==[${AV_TEST_SUITES_SCRIPT}]==])\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
