# Run by CTest (through a test program's <target>_suites_include.cmake): lists
# the program's test suites when the program is newer than the last list, and
# adds one test per suite.  Inputs: AV_PROGRAM, AV_PREFIX, AV_RUNNER (the
# command that runs the program, with its environment), AV_PROPERTIES (test
# properties as name;value pairs), AV_TESTS_FILE (the list, rewritten here),
# AV_INCLUDE_FILE (the file that set these), AV_EACH_CASE (one test per case
# instead: the program's cases need a fresh process each).  A value-
# parameterised suite's cases are a test each either way.

if(NOT EXISTS "${AV_PROGRAM}")
  add_test("${AV_PREFIX}_NOT_BUILT" "${AV_PREFIX}_NOT_BUILT")
  return()
endif()

if(NOT EXISTS "${AV_TESTS_FILE}"
   OR NOT "${AV_TESTS_FILE}" IS_NEWER_THAN "${AV_PROGRAM}"
   OR NOT "${AV_TESTS_FILE}" IS_NEWER_THAN "${AV_INCLUDE_FILE}"
   OR NOT "${AV_TESTS_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  execute_process(COMMAND ${AV_RUNNER} "${AV_PROGRAM}" --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE status TIMEOUT 60)
  set(quoted_runner "")
  foreach(word IN LISTS AV_RUNNER)
    string(APPEND quoted_runner " [==[${word}]==]")
  endforeach()
  set(out "")
  if(NOT status EQUAL 0)
    # The listing failed: a test that repeats it fails and shows why.
    string(APPEND out "add_test([==[${AV_PREFIX}.list]==]${quoted_runner} [==[${AV_PROGRAM}]==] --gtest_list_tests)\n")
    set(names "${AV_PREFIX}.list")
  else()
    set(names "")
    string(REPLACE "\n" ";" lines "${listing}")
    # A suite of value-parameterised cases (each listed with its GetParam())
    # is a table whose rows are cases: each row is a test of its own, so
    # that one table's rows spread over the processors and none holds one
    # near the timeout.  Other suites stay one test, once their cases show
    # they are not such a table (the suite's test is written at the next
    # suite or the end).
    set(suite "")
    set(suite_split OFF)
    list(APPEND lines "<end>")
    foreach(line IN LISTS lines)
      # Suites start in the first column ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."),
      # their cases are indented ("  Case" or "  Case/0  # GetParam() = ...").
      set(filter "")
      set(next_suite "")
      if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( |$)")
        set(next_suite "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^  ([A-Za-z_][A-Za-z0-9_/]*)( |$)" AND suite)
        set(case_name "${CMAKE_MATCH_1}")
        if(AV_EACH_CASE OR line MATCHES "  # GetParam\\(\\) = ")
          set(filter "${suite}.${case_name}")
          set(suite_split ON)
        endif()
      endif()
      if(NOT filter AND (next_suite OR line STREQUAL "<end>"))
        if(suite AND NOT suite_split)
          set(filter "${suite}.*")
        endif()
        set(suite "${next_suite}")
        set(suite_split OFF)
      endif()
      if(filter)
        string(REGEX REPLACE "\\.\\*$" "" name "${AV_PREFIX}.${filter}")
        string(APPEND out "add_test([==[${name}]==]${quoted_runner} [==[${AV_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n")
        list(APPEND names "${name}")
      endif()
    endforeach()
    if(NOT names)
      string(APPEND out "add_test([==[${AV_PREFIX}.empty]==] [==[${CMAKE_COMMAND}]==] -E false)\n")
      set(names "${AV_PREFIX}.empty")
    endif()
  endif()
  if(AV_PROPERTIES)
    set(quoted_names "")
    foreach(name IN LISTS names)
      string(APPEND quoted_names " [==[${name}]==]")
    endforeach()
    set(quoted_properties "")
    foreach(word IN LISTS AV_PROPERTIES)
      string(APPEND quoted_properties " [==[${word}]==]")
    endforeach()
    string(APPEND out "set_tests_properties(${quoted_names} PROPERTIES${quoted_properties})\n")
  endif()
  file(WRITE "${AV_TESTS_FILE}" "${out}")
endif()
include("${AV_TESTS_FILE}")
