# The Navcomputer program, linked from every registered part.  Parts are
# linked whole, so that a part's start-up registration is kept even when
# nothing refers to it by name.  The build lays the program, the per-model
# copies that the gauge starts, and the shipped configuration out under the
# simulator root.
get_property(_nc_parts GLOBAL PROPERTY NC_PARTS)
if(_nc_parts AND TARGET nc_app)
  av_program(NAME Navcomputer SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/main.cpp
    LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_nc_parts}>")

  set(_nc_folder "${AV_SIMROOT}/Skyrail Software/Waypoint Navigator")
  set(_nc_cfg "${CMAKE_CURRENT_LIST_DIR}/settings/Navcomputer.cfg")
  # Each model's copy reads "<its name>.cfg" first: that file names the
  # model's own aircraft folder (where its weights are) and leaves every
  # other key to the shared Navcomputer.cfg.
  set(_nc_copies)
  set(_nc_model_cfgs)
  foreach(model 42-300 42-500 72-200 72-212 72-500)
    set(NC_AIRCRAFT_FOLDER "ATR ${model} Aerovane Pro")
    set(_cfg "${CMAKE_CURRENT_BINARY_DIR}/model_cfg/Navcomputer${model}.cfg")
    configure_file(${CMAKE_CURRENT_LIST_DIR}/settings/NavcomputerModel.cfg.in "${_cfg}" @ONLY NEWLINE_STYLE CRLF)
    list(APPEND _nc_model_cfgs "${_cfg}")
    list(APPEND _nc_copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
      $<TARGET_FILE:Navcomputer> "${_nc_folder}/Navcomputer${model}"
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_cfg}" "${_nc_folder}/Navcomputer${model}.cfg")
  endforeach()
  add_custom_target(navcomputer_simroot
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_nc_folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Navcomputer> "${_nc_folder}/Navcomputer"
    ${_nc_copies}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${_nc_cfg}" "${_nc_folder}/Navcomputer.cfg"
    DEPENDS Navcomputer "${_nc_cfg}" ${_nc_model_cfgs}
    VERBATIM)
  add_dependencies(simroot navcomputer_simroot)

  av_test(NAME navcomputer_process_tests LABEL navcomputer SERIAL
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tests/process_test.cpp
    LIBS nc_app)
  if(TARGET navcomputer_process_tests)
    target_compile_definitions(navcomputer_process_tests PRIVATE
      NAVCOMPUTER_BINARY="$<TARGET_FILE:Navcomputer>")
    add_dependencies(navcomputer_process_tests Navcomputer)
  endif()

  # The laid-out simulator root: each copy's settings name an aircraft folder
  # whose weights read back.
  av_test(NAME navcomputer_layout_tests LABEL navcomputer
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tests/layout_test.cpp
    LIBS nc_app)
  if(TARGET navcomputer_layout_tests)
    add_dependencies(navcomputer_layout_tests navcomputer_simroot)
    # The aircraft folders and the navigation database come from the
    # content generators, added later.
    function(nc_layout_tests_after_content)
      if(TARGET content_layout)
        add_dependencies(navcomputer_layout_tests content_layout)
      endif()
      if(TARGET navdb_data AND TARGET navcomputer_host_tests)
        add_dependencies(navcomputer_host_tests navdb_data)
      endif()
    endfunction()
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL nc_layout_tests_after_content)
  endif()

  # The real programs on the real clock: the stand-in simulator with the
  # built gauge module, and the laid-out Navcomputer.
  if(TARGET simhost_core AND TARGET Gaugepack AND COMMAND simhost_exports)
    av_test(NAME navcomputer_host_tests LABEL navcomputer
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tests/host_startup_test.cpp
      LIBS simhost_core)
    if(TARGET navcomputer_host_tests)
      simhost_exports(navcomputer_host_tests)
      add_dependencies(navcomputer_host_tests navcomputer_simroot Gaugepack)
      target_compile_definitions(navcomputer_host_tests PRIVATE
        LAID_OUT_ROOT="${AV_SIMROOT}"
        GAUGEPACK_MODULE="${AV_SIMROOT}/Gauges/Gaugepack.gau")
    endif()
  endif()

  # The real programs on the stand-in's shared clock.
  if(TARGET simhost_core AND TARGET Gaugepack AND COMMAND simhost_exports)
    av_test(NAME navcomputer_clock_tests LABEL navcomputer
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tests/clock_follow_test.cpp
      LIBS simhost_core)
    if(TARGET navcomputer_clock_tests)
      simhost_exports(navcomputer_clock_tests)
      add_dependencies(navcomputer_clock_tests navcomputer_simroot Gaugepack simhost)
      target_compile_definitions(navcomputer_clock_tests PRIVATE
        SIMHOST_BINARY="$<TARGET_FILE:simhost>"
        LAID_OUT_ROOT="${AV_SIMROOT}"
        GAUGEPACK_MODULE="${AV_SIMROOT}/Gauges/Gaugepack.gau")
    endif()
  endif()

  # With the gauge module's FMC link as the other side.
  if(TARGET gp_fmclink)
    av_test(NAME navcomputer_gauge_tests LABEL navcomputer
      SOURCES ${CMAKE_CURRENT_LIST_DIR}/app/tests/gauge_peer_test.cpp
      LIBS gp_fmclink)
    if(TARGET navcomputer_gauge_tests)
      target_compile_definitions(navcomputer_gauge_tests PRIVATE
        NAVCOMPUTER_BINARY="$<TARGET_FILE:Navcomputer>")
      add_dependencies(navcomputer_gauge_tests Navcomputer)
    endif()
  endif()
endif()
