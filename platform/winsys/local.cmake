# Process-local services: profile (INI) files, paths under the simulator
# root, environment variables, the registry store, message boxes and beeps.
av_library(NAME av_winsys
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/profile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_cache.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_read.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_replace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/value_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/paths.cpp
    ${CMAKE_CURRENT_LIST_DIR}/output_place.cpp
    ${CMAKE_CURRENT_LIST_DIR}/locale_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/name_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/environment.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stop_signals.cpp
  LIBS av_runtime Qt6::Widgets)

av_test(NAME av_winsys_local_tests LABEL winsys
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_profile_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_profile_write_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_profile_owner_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_profile_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_paths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_file_read_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_services_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/local_output_test.cpp
  LIBS av_winsys)

av_fuzz(NAME fuzz_ini_reader
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/ini_reader.cpp
  LIBS av_winsys)

av_bench(NAME bench_winsys_profile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/local_profile_bench.cpp
  LIBS av_winsys)
