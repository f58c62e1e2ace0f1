# Cross-process services: clock and timers, named shared memory, global
# atoms, the window registry with message endpoints, program start and the
# single-instance lock.
set(_xp_libs av_winsys Qt6::Core Qt6::Gui Qt6::Widgets rt Threads::Threads)
if(TARGET av_runtime)
  list(APPEND _xp_libs av_runtime)
endif()
av_library(NAME av_winsys_xp
  SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/namespace.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/link_secret.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/runtime_folder.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/clock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/clock_choice.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shared_clock.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/windows_state.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/windows_loop.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/windows.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/windows_qt.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/keyboard.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/keyboard_qt.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/native_focus_qt.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/timers.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/shared_memory.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/atoms.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/program.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/instance.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/process_start.cpp
  LIBS ${_xp_libs})
# The real keyboard focus on an X11 display (native_focus_qt.cpp).
find_package(X11)
if(TARGET av_winsys_xp AND X11_xcb_FOUND)
  target_link_libraries(av_winsys_xp PRIVATE X11::xcb)
  target_compile_definitions(av_winsys_xp PRIVATE AV_HAVE_XCB)
  # On an X server of the test's own (Xvfb, scripts/setup).
  av_test(NAME av_winsys_native_focus_tests LABEL window
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/native_focus_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS av_winsys_xp X11::X11 Qt6::Widgets)
endif()

av_program(NAME xp_peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/xp_peer.cpp
  LIBS av_winsys_xp)

av_program(NAME xp_clock_peer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/xp_clock_peer.cpp
  LIBS av_winsys_xp)

av_test(NAME av_winsys_xp_tests LABEL winsys
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_clock_timers_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_shared_clock_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_shared_memory_atoms_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_windows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_multiprocess_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_private_objects_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_runtime_base_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_link_secret_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_limits_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/xp_qt_loop_test.cpp
  LIBS av_winsys_xp)
if(TARGET av_winsys_xp_tests)
  add_dependencies(av_winsys_xp_tests xp_peer xp_clock_peer)
  target_compile_definitions(av_winsys_xp_tests PRIVATE XP_PEER_DIR="$<TARGET_FILE_DIR:xp_peer>")
endif()

av_bench(NAME bench_winsys_xp
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/xp_windows_bench.cpp
  LIBS av_winsys_xp)

av_bench(NAME bench_winsys_shared_clock
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/xp_shared_clock_bench.cpp
  LIBS av_winsys_xp)
if(TARGET bench_winsys_shared_clock)
  add_dependencies(bench_winsys_shared_clock xp_clock_peer)
  target_compile_definitions(bench_winsys_shared_clock PRIVATE XP_PEER_DIR="$<TARGET_FILE_DIR:xp_clock_peer>")
endif()
