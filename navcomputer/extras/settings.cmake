# FMC SETTINGS, the splash and the screen scaling of the overlays.
if(TARGET nc_cdu_input)
  set(NC_VERSION_MINOR_VALUE ${PROJECT_VERSION_MINOR})
  if(NOT NC_VERSION_MINOR_VALUE)
    set(NC_VERSION_MINOR_VALUE 0)
  endif()
  set(NC_VERSION_REVISION_VALUE ${PROJECT_VERSION_PATCH})
  if(NOT NC_VERSION_REVISION_VALUE)
    set(NC_VERSION_REVISION_VALUE 0)
  endif()
  configure_file(version.h.in ${CMAKE_CURRENT_BINARY_DIR}/generated/navcomputer/extras/nc_version.h @ONLY)

  av_library(NAME nc_extras SOURCES
    settings_page.cpp
    screen_scaling.cpp
    splash.cpp
    extras_startup.cpp
    LIBS nc_frame_core nc_navdata av_gfx Qt6::Widgets)
  target_include_directories(nc_extras PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set_property(GLOBAL APPEND PROPERTY NC_PARTS nc_extras)

  av_test(NAME nc_extras_tests LABEL extras SOURCES
    tests/settings_page_test.cpp
    tests/scaling_splash_test.cpp
    ${CMAKE_SOURCE_DIR}/platform/gfx/tests/sanitizer_options.cpp
    LIBS nc_extras nc_cdu_input nc_cdu nc_frame cdu_face_content)
  target_compile_definitions(nc_extras_tests PRIVATE EXTRAS_PNG_DIR="${CMAKE_CURRENT_BINARY_DIR}/png")
endif()
