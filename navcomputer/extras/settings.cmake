# FMC SETTINGS, the splash and the screen scaling of the overlays.
if(TARGET nc_cdu_input)
  av_library(NAME nc_extras SOURCES
    settings_page.cpp
    LIBS nc_frame_core nc_navdata av_gfx Qt6::Widgets)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_extras)

  av_test(NAME nc_extras_tests LABEL extras SOURCES
    tests/settings_page_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_extras nc_cdu_input nc_cdu nc_frame cdu_face_content)
endif()
