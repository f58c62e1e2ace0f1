# The parts of the frame that talk to the window system and the screen.
if(TARGET av_winsys AND TARGET av_winsys_xp AND TARGET av_runtime AND TARGET nc_navdata)
  av_library(NAME nc_frame SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/block_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cycle_trace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/docking.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scroll_lock_x11.cpp
    LIBS nc_frame_core nc_navdata av_winsys av_winsys_xp av_runtime Qt6::Widgets)
  # The keyboard's Scroll Lock indicator on an X11 display.
  find_package(X11)
  if(X11_FOUND AND TARGET nc_frame)
    target_link_libraries(nc_frame PUBLIC X11::X11)
    target_compile_definitions(nc_frame PRIVATE NC_HAVE_X11)
  endif()
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_frame)

  av_test(NAME nc_frame_config_tests LABEL navcomputer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/config_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/docking_test.cpp
    LIBS nc_frame)
endif()
