# The parts of the frame that talk to the window system and the screen.
if(TARGET av_winsys AND TARGET av_winsys_xp AND TARGET av_runtime AND TARGET nc_navdata)
  av_library(NAME nc_frame SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/config.cpp
    ${CMAKE_CURRENT_LIST_DIR}/block_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cycle_trace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/docking.cpp
    LIBS nc_frame_core nc_navdata av_winsys av_winsys_xp av_runtime Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_frame)

  av_test(NAME nc_frame_config_tests LABEL navcomputer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/config_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/docking_test.cpp
    LIBS nc_frame)
endif()
