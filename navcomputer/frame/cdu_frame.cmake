# The CDU frame: surfaces and pictures, text and page dispatch, frame
# composition, the cycle's named update procedures and the CDU window.
if(TARGET nc_frame AND TARGET av_gfx)
  av_library(NAME nc_cdu SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/cdu_images.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_pages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_render.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_cycle.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_frame.cpp
    LIBS nc_frame_core av_gfx av_winsys av_runtime Qt6::Gui)

  # The window: the view in the CDU form and the start-up hooks.  The parts
  # are linked whole into the program, so they name no other part (nc_frame
  # among them) as a link item; the program and the tests bring them all.
  av_library(NAME nc_cdu_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/cdu_window.cpp
    LIBS nc_frame_core av_gfx av_winsys Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_cdu nc_cdu_window)

  av_test(NAME nc_cdu_tests LABEL cdu
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_render_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_text_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_cycle_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_cdu nc_frame cdu_face_content)
  av_bench(NAME bench_nc_cdu_frame SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/cdu_frame_bench.cpp
    LIBS nc_cdu nc_frame cdu_face_content)
endif()

# The view in a real (offscreen) window; its own program, since it needs the
# widgets application that the other tests do not create.
if(TARGET nc_cdu_window)
  av_test(NAME nc_cdu_window_tests LABEL cdu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_window_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,nc_cdu_window>" nc_cdu_input nc_cdu nc_frame cdu_face_content Qt6::Widgets)
endif()
