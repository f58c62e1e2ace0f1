# Registers a GoogleTest program's cases with CTest, one CTest test per test
# suite: "<program>.<Suite>" runs the program with --gtest_filter=<Suite>.*.
#
# A test process pays the sanitizers' start-up, Qt's and the fixtures' shared
# set-up once, so one process per suite instead of one per case takes a
# fraction of the processor time.  A failing suite's output (printed by the
# dev test preset) ends with GoogleTest's list of the cases that failed; run
# one case alone with the program's --gtest_filter=<Suite>.<Case>.
#
# The suites are listed when CTest starts (as gtest_discover_tests' PRE_TEST
# mode does), so a test program is not run at build time.

set(AV_TEST_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/list_test_suites.cmake")

# av_add_test_suites(<target> <runner-list> EACH_CASE|SUITES <property> <value> ...)
# EACH_CASE: one test per case, for a program whose cases need a process each.
function(av_add_test_suites target runner grouping)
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
