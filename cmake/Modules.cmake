# Helpers every module uses to declare its libraries, programs, tests,
# fuzz targets and benchmarks.  All includes are relative to the repository
# root: #include "platform/runtime/checked_int.h".

set(AV_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports false positives of these inside libstdc++ string code at -O3.
  list(APPEND AV_WARNINGS -Wno-restrict -Wno-stringop-overflow -Wno-array-bounds)
endif()
set(AV_TEST_ENV
  "QT_QPA_PLATFORM=offscreen"
  "ALSOFT_DRIVERS=null"
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "AV_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  "AV_SIMROOT=${CMAKE_BINARY_DIR}/simroot"
)

option(AV_UNITY_CODE "Compile the libraries' and programs' sources in batches (unity build)" ON)

# Compile flags for our own code.
function(av_own_code target)
  target_compile_options(${target} PRIVATE ${AV_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# av_local_names_check(<target>): the build goes on only when no two of the
# target's sources define one file-local function (static, or in an
# anonymous namespace): in a batch the two would overload each other, and a
# call could bind to the neighbour's without a word.  Nor may two of its
# batched sources (those not kept alone) define one type or one file-local
# variable: the compiler refuses those only where the two share a unit, so
# a source added, or a batch grown, would break the build far from the
# cause.  One check looks at every pair of sources of every batched target,
# wherever the batches break (cmake/local_names.py, from
# av_finish_local_names); it runs again when a source changes, before the
# targets compile.
function(av_local_names_check target)
  set_property(GLOBAL APPEND PROPERTY AV_LOCAL_NAMES_TARGETS ${target})
endfunction()

function(av_finish_local_names)
  get_property(targets GLOBAL PROPERTY AV_LOCAL_NAMES_TARGETS)
  if(NOT targets)
    return()
  endif()
  find_program(AV_PYTHON NAMES python3 REQUIRED)
  set(manifest "")
  set(all_sources "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} AV_UNIT_SOURCES)
    if(NOT sources)
      get_target_property(sources ${target} SOURCES)
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    set(paths "")
    set(alone "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.(cpp|cc)$" AND NOT source MATCHES "^\\$<")
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
        list(APPEND paths "${path}")
        get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
          list(APPEND alone "${path}")
        endif()
      endif()
    endforeach()
    list(APPEND all_sources ${paths})
    list(JOIN paths ";" joined)
    list(JOIN alone ";" joined_alone)
    string(APPEND manifest "${target}\t${joined}\t${joined_alone}\n")
  endforeach()
  list(REMOVE_DUPLICATES all_sources)
  set(file "${CMAKE_BINARY_DIR}/local_names.txt")
  file(CONFIGURE OUTPUT "${file}" CONTENT "${manifest}" @ONLY)
  set(stamp "${CMAKE_BINARY_DIR}/local_names.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${AV_PYTHON} -I -S ${CMAKE_SOURCE_DIR}/cmake/local_names.py --manifest "${file}" --stamp "${stamp}"
            --root "${CMAKE_SOURCE_DIR}"
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/local_names.py "${file}" ${all_sources}
    COMMENT "Looking for file-local names that two sources of a target define"
    VERBATIM)
  add_custom_target(av_local_names DEPENDS "${stamp}")
  foreach(target IN LISTS targets)
    add_dependencies(${target} av_local_names)
  endforeach()
endfunction()

# av_batched(<target>): the target's sources are compiled a few at a time as
# one unit.  Most of a unit's compile time is reading Qt and the standard
# headers, which a batch reads once.  File-local names share the batch, so
# no two sources of a target may define one (av_local_names_check); a
# source that must stay alone sets SKIP_UNITY_BUILD_INCLUSION.  A source of
# weak defaults stays alone, as the definitions that replace them may share
# its batch.
function(av_batched target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ${AV_UNITY_CODE} UNITY_BUILD_BATCH_SIZE 8)
  if(NOT AV_UNITY_CODE)
    return()
  endif()
  av_local_names_check(${target})
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
    if(path MATCHES "\\.cpp$" AND EXISTS "${path}")
      file(STRINGS "${path}" weak REGEX "__attribute__\\(\\(weak\\)\\)" LIMIT_COUNT 1)
      if(weak)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
  # GCC takes a source included into the batch for a header and warns of its
  # types in anonymous namespaces, which are right in a source.
  if(AV_UNITY_CODE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# av_alone(<target> <source>...): sources compiled on their own, outside the
# batches.  A program takes an archive's objects one by one, as it needs
# them: a source a test replaces with its own definitions, or one that names
# a part its library does not link (found where the program links every
# part), must not come with a batch another program needs.
function(av_alone target)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# av_batch_sources(<target> <size>): the target's C++ sources from the tree
# compiled <size> at a time as one unit, as CMake's unity build does, in
# units written here that include each source by its path from the tree's
# root ("simhost/tests/x_test.cpp", found through the root's include folder).
# CMake's units include them by absolute path, which then stands in every
# unit's text and in the __FILE__ of its checks: a compiler cache shared by
# two clones or work trees never matches one's unit to the other's, and
# every test program compiles again in a fresh clone.  Run deferred, at the
# end of the target's folder, so that SKIP_UNITY_BUILD_INCLUSION set after
# the target is made still keeps a source alone.  The target's own sources
# stay in its AV_UNIT_SOURCES property (the file-local names check reads
# them).
function(av_batch_sources target size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  get_target_property(binary ${target} BINARY_DIR)
  set(kept)
  set(batched)
  foreach(source IN LISTS sources)
    set(relative "")
    if(source MATCHES "\\.(cpp|cc)$" AND NOT source MATCHES "^\\$<")
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${folder}")
      file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
      get_source_file_property(skip "${source}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
      if(skip OR relative MATCHES "^\\.\\./" OR IS_ABSOLUTE "${relative}" OR NOT EXISTS "${path}")
        set(relative "")
      endif()
    endif()
    if(relative)
      list(APPEND batched "${relative}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(units)
  set(text "")
  set(count 0)
  list(LENGTH batched total)
  foreach(relative IN LISTS batched)
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR left "${total} - ${count}")
    math(EXPR full "${count} % ${size}")
    if(full EQUAL 0 OR left EQUAL 0)
      list(LENGTH units index)
      set(unit "${binary}/${target}_batches/batch_${index}.cpp")
      # Written only when it changes, so that a configure rebuilds nothing.
      file(CONFIGURE OUTPUT "${unit}" CONTENT "/* generated by cmake/Modules.cmake (av_batch_sources) */\n${text}" @ONLY)
      list(APPEND units "${unit}")
      set(text "")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY AV_UNIT_SOURCES "${sources}")
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${units})
endfunction()

# av_library(NAME <target> [SHARED|MODULE] SOURCES ... [LIBS ...])
function(av_library)
  cmake_parse_arguments(A "SHARED;MODULE" "NAME" "SOURCES;LIBS" ${ARGN})
  set(kind STATIC)
  if(A_SHARED)
    set(kind SHARED)
  elseif(A_MODULE)
    set(kind MODULE)
  endif()
  add_library(${A_NAME} ${kind} ${A_SOURCES})
  av_own_code(${A_NAME})
  av_batched(${A_NAME})
  if(A_LIBS)
    target_link_libraries(${A_NAME} PUBLIC ${A_LIBS})
  endif()
endfunction()

# av_program(NAME <target> SOURCES ... [LIBS ...])
function(av_program)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${A_NAME} ${A_SOURCES})
  av_own_code(${A_NAME})
  av_batched(${A_NAME})
  if(A_LIBS)
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  endif()
endfunction()

option(AV_UNITY_TESTS "Compile the test programs' sources in batches (unity build)" ON)

# av_shared_test_source(<out-var> <source> <libs>...): the objects of a test
# fixture that several test programs share, compiled once (unoptimised, as
# the tests' own code) in an object library named after its path.  The first
# program's libraries give it the include folders and definitions it needs;
# each program links its own.  Its file-local helpers stay out of the
# programs' batched units, where they could clash with a neighbour's.
function(av_shared_test_source out source)
  get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
  string(MAKE_C_IDENTIFIER "av_fixture_${relative}" lib)
  if(NOT TARGET ${lib})
    add_library(${lib} OBJECT "${path}")
    av_own_code(${lib})
    target_compile_options(${lib} PRIVATE -O0)
    # Only what compiling needs: a library asked for whole keeps its name.
    set(libs)
    foreach(l IN LISTS ARGN)
      string(REGEX REPLACE "^\\$<LINK_LIBRARY:[^,]*,(.*)>$" "\\1" l "${l}")
      list(APPEND libs ${l})
    endforeach()
    target_link_libraries(${lib} PRIVATE ${libs} GTest::gmock GTest::gtest Threads::Threads)
  endif()
  set(${out} "$<TARGET_OBJECTS:${lib}>" PARENT_SCOPE)
endfunction()

# av_test(NAME <target> LABEL <label> SOURCES ... [LIBS ...] [SERIAL] [LOCK <name>] [EACH_SUITE|EACH_CASE]
#         [OPTIMISED])
# A GoogleTest program, one CTest test "<target>" with the label, all its
# cases in one process (cmake/TestSuites.cmake).  EACH_SUITE: each test suite
# is a CTest test of its own, for programs of long closed-loop tables, so
# that they spread over the processors and no one test runs for many
# minutes.  EACH_CASE: each case is a CTest test of its own, for programs
# whose cases cannot share a process (one X server, one QApplication, one
# namespace each).  SERIAL: runs with no other test beside
# it (its waits are timed for an idle machine).  LOCK: never beside another
# test that holds the same lock, beside any other: simroot_module for the
# tests that run the built module in the laid-out simulator root, its working
# folder, where it keeps its VNAV log.  OPTIMISED: the program's own code is
# compiled like the code under test (-O1), for closed-loop tables whose test
# code runs the loop: under the sanitizers, every check kept, they take some
# 40 % less processor time than unoptimised.
function(av_test)
  cmake_parse_arguments(A "SERIAL;EACH_SUITE;EACH_CASE;OPTIMISED" "NAME;LABEL;LOCK" "SOURCES;LIBS" ${ARGN})
  if(AV_FUZZ)
    # The fuzz build keeps the target (so modules may set its properties) but
    # neither builds nor registers it.
    add_executable(${A_NAME} EXCLUDE_FROM_ALL ${A_SOURCES})
    av_own_code(${A_NAME})
    target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
    return()
  endif()
  # A fixture shared from another folder is compiled once for every test
  # program that uses it (av_shared_test_source); the rest are the program's.
  set(own_sources)
  set(shared_objects)
  foreach(source IN LISTS A_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${path}")
    if(relative MATCHES "^\\.\\./")
      av_shared_test_source(objects "${path}" ${A_LIBS})
      list(APPEND shared_objects ${objects})
    else()
      list(APPEND own_sources ${source})
    endif()
  endforeach()
  add_executable(${A_NAME} ${own_sources} ${shared_objects})
  av_own_code(${A_NAME})
  # A test's own code is compiled unoptimised: it runs briefly, and the test
  # sources are most of the build's time.  The code under test keeps its flags.
  if(NOT A_OPTIMISED)
    target_compile_options(${A_NAME} PRIVATE -O0)
  endif()
  # Its sources are compiled up to twenty-four at a time as one unit (every
  # test program today is one unit): most of a test source's compile time is
  # reading and instantiating GoogleTest, Qt and the standard headers, and
  # emitting the same instantiations again, which a unit does once.  The
  # bound keeps a unit's compiler within about a gigabyte.  No two of its
  # sources define one file-local name (av_local_names_check).  (Precompiled
  # headers do not pay here: with the sanitizers' flags GCC's image of
  # GoogleTest alone is some 90 MB, and loading it costs a unit about what
  # parsing the header does.)
  # GCC takes a source included into the batch for a header and warns of its
  # fixtures in anonymous namespaces, which are right in a source.
  # The batches are written here (av_batch_sources), not by CMake's unity
  # build, so that they name their sources relative to the tree.
  if(AV_UNITY_TESTS)
    av_local_names_check(${A_NAME})
    # (A deferred call reads its variables when it runs: the name goes in now.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL av_batch_sources [[${A_NAME}]] 24)")
  endif()
  if(AV_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${A_NAME} PRIVATE -Wno-subobject-linkage)
  endif()
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  set(props LABELS ${A_LABEL})
  if(A_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(A_LOCK)
    # Tests that take turns start early (a COST above the others'; CTest's
    # own times, once it has them, take over), so that their turns do not
    # queue up at the end with the other processors idle.
    list(APPEND props RESOURCE_LOCK ${A_LOCK} COST 60)
  endif()
  set(grouping PROGRAM)
  if(A_EACH_SUITE)
    set(grouping SUITES)
  endif()
  if(A_EACH_CASE)
    set(grouping EACH_CASE)
  endif()
  av_add_test_suites(${A_NAME} "${CMAKE_COMMAND};-E;env;${AV_TEST_ENV}" ${grouping} ${props})
endfunction()

# av_fuzz(NAME <target> SOURCES ... [LIBS ...]): a libFuzzer target, built by
# the fuzz preset only.  scripts/test runs every one of them briefly.
function(av_fuzz)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT AV_FUZZ)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  av_own_code(${A_NAME})
  target_compile_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${A_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  set_property(GLOBAL APPEND PROPERTY AV_FUZZ_TARGETS ${A_NAME})
endfunction()

function(av_finish_fuzzers)
  get_property(targets GLOBAL PROPERTY AV_FUZZ_TARGETS)
  add_custom_target(fuzzers)
  if(targets)
    add_dependencies(fuzzers ${targets})
  endif()
endfunction()

# av_bench(NAME <target> SOURCES ... [LIBS ...]): a Google Benchmark program.
# Benchmarks measure the release build (scripts/bench); a sanitizer build
# keeps their targets out of its default build (build them by name).
function(av_bench)
  cmake_parse_arguments(A "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(AV_FUZZ OR NOT benchmark_FOUND)
    return()
  endif()
  if(AV_SANITIZE)
    add_executable(${A_NAME} EXCLUDE_FROM_ALL ${A_SOURCES})
  else()
    add_executable(${A_NAME} ${A_SOURCES})
  endif()
  av_own_code(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/benchmarks)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)

# One CDU key script run through the key-script runner on the laid-out
# program.  Scripts that put files into the simulator's folders ("# pilots:")
# or name files the run creates ("# removes:") share those folders with every
# other such script, so they never run at the same time.
function(nc_cdu_script_test)
  cmake_parse_arguments(A "" "NAME;SCRIPT;PNG_DIR" "LABELS" ${ARGN})
  add_test(NAME ${A_NAME}
    COMMAND ${CMAKE_COMMAND}
            "-DRUNNER=${AV_SIMROOT}/Skyrail Software/Waypoint Navigator/cdu_script"
            -DSCRIPT=${A_SCRIPT} -DPNG_DIR=${A_PNG_DIR}
            -P ${CMAKE_SOURCE_DIR}/navcomputer/pages/route/tests/run_route_script.cmake)
  set_tests_properties(${A_NAME} PROPERTIES LABELS "${A_LABELS}"
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  file(STRINGS "${A_SCRIPT}" _shared REGEX "^# (pilots|removes): ")
  if(_shared)
    set_tests_properties(${A_NAME} PROPERTIES RESOURCE_LOCK simroot_files)
  endif()
endfunction()


# A folder's CDU key scripts (SCRIPTS) as one test NAME that plays them on
# one start of the runner, each in its own copy of the started program, and
# judges each alone (navcomputer/script/tests/run_scripts.cmake): the start-up
# is most of a short script's time.  A script that puts files into the
# simulator's folders ("# pilots:", "# removes:") or starts the runner its
# own way ("# runner:") stays a test of its own, PREFIX.<script>.  OUT: the
# folder of the screens and pictures.
function(nc_cdu_script_tests)
  cmake_parse_arguments(A "" "NAME;PREFIX;OUT" "SCRIPTS;LABELS" ${ARGN})
  set(batched)
  foreach(_script IN LISTS A_SCRIPTS)
    get_filename_component(_name ${_script} NAME_WE)
    file(STRINGS "${_script}" _own REGEX "^# (pilots|removes|runner): ")
    if(_own)
      nc_cdu_script_test(NAME ${A_PREFIX}.${_name} SCRIPT ${_script} LABELS ${A_LABELS} PNG_DIR ${A_OUT}/${_name})
    else()
      list(APPEND batched ${_script})
    endif()
  endforeach()
  if(NOT batched)
    return()
  endif()
  list(LENGTH batched _count)
  string(REPLACE ";" "$<SEMICOLON>" _list "${batched}")
  add_test(NAME ${A_NAME}
    COMMAND ${CMAKE_COMMAND}
            "-DRUNNER=${AV_SIMROOT}/Skyrail Software/Waypoint Navigator/cdu_script"
            "-DSCRIPTS=${_list}" -DOUT=${A_OUT}/batch
            -P ${CMAKE_SOURCE_DIR}/navcomputer/script/tests/run_scripts.cmake)
  # Started early (a COST of about its seconds), so that it does not end alone.
  math(EXPR _cost "${_count} * 2")
  set_tests_properties(${A_NAME} PROPERTIES LABELS "${A_LABELS}" COST ${_cost}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
endfunction()
