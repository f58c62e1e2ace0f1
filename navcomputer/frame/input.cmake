# The CDU's input: mouse on the face, key actions, line-select dispatch and
# page turning, EXEC and the climb, cruise and descent page records.  Linked
# whole into the program like the other parts, so it names none of them.
if(TARGET nc_cdu)
  av_library(NAME nc_cdu_input SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/key_services.cpp
    ${CMAKE_CURRENT_LIST_DIR}/page_records.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lsk_dispatch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exec_key.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_mouse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cdu_input_startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/chart_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pc_keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pc_key_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_moves.cpp
    LIBS nc_frame_core nc_navdata av_gfx av_winsys av_runtime Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_cdu_input)

  av_test(NAME nc_cdu_input_tests LABEL cdu
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_keys_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/lsk_dispatch_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/exec_key_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/cdu_mouse_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/chart_view_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/pc_keyboard_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/window_moves_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_cdu_input nc_cdu nc_frame cdu_face_content)
endif()

# The keyboard in the program's form, a real window (its own program: it
# creates the widgets application).
if(TARGET nc_cdu_input AND TARGET nc_cdu_window)
  av_test(NAME nc_pc_keyboard_window_tests LABEL cdu
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/pc_keyboard_window_test.cpp
      ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,nc_cdu_window,nc_cdu_input>" nc_cdu nc_frame cdu_face_content Qt6::Widgets)
  # It lays the pictures out beside itself and removes them, as the view's
  # test does: a folder of its own, so the two can run side by side.
  set_target_properties(nc_pc_keyboard_window_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/pc_keyboard_window)
endif()
