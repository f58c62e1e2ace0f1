# The CDU key-script runner: Navcomputer's own parts with a script in place
# of the window events, laid out beside the program (same Data and Images).
get_property(_nc_parts GLOBAL PROPERTY NC_PARTS)
if(_nc_parts AND TARGET nc_input AND TARGET navcomputer_simroot)
  set(_nc_script_dir ${CMAKE_CURRENT_LIST_DIR})
  av_library(NAME nc_script SOURCES
    ${_nc_script_dir}/memory_host.cpp
    ${_nc_script_dir}/screen_text.cpp
    ${_nc_script_dir}/text_overlap.cpp
    ${_nc_script_dir}/named_values.cpp
    ${_nc_script_dir}/script_runner.cpp
    ${_nc_script_dir}/settings_copy.cpp
    ${_nc_script_dir}/refused_entry.cpp
    ${_nc_script_dir}/batch_play.cpp
    ${_nc_script_dir}/script_file.cpp
    LIBS nc_link nc_settings nc_navdata sharedblocks av_gfx av_winsys_xp av_winsys av_runtime Qt6::Widgets)
  av_alone(nc_script ${_nc_script_dir}/memory_host.cpp ${_nc_script_dir}/named_values.cpp
    ${_nc_script_dir}/script_runner.cpp ${_nc_script_dir}/refused_entry.cpp)
  av_program(NAME cdu_script SOURCES ${_nc_script_dir}/main.cpp
    LIBS nc_script "$<LINK_LIBRARY:WHOLE_ARCHIVE,${_nc_parts}>")

  set(_nc_script_folder "${AV_SIMROOT}/Skyrail Software/Waypoint Navigator")
  add_custom_target(cdu_script_simroot ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${_nc_script_folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:cdu_script> "${_nc_script_folder}/cdu_script"
    DEPENDS cdu_script
    VERBATIM)
  add_dependencies(cdu_script_simroot navcomputer_simroot)
  # Everything the program's root holds comes from the content generators,
  # added later: the folders and aircraft (Pilots, Saved Plans, weights), the
  # CDU pictures and key table, the navigation database and procedures, the
  # empty-plan template, the help files and the tutorials.  A script may use
  # any of them, so the runner is laid out only with all of them.
  function(nc_script_after_content)
    foreach(_t content_layout content_cdu navdb_data procedures_data content_fmc_template content_help
               content_tutorials)
      if(TARGET ${_t})
        add_dependencies(cdu_script_simroot ${_t})
      endif()
    endforeach()
  endfunction()
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL nc_script_after_content)
  set(NC_CDU_SCRIPT "${_nc_script_folder}/cdu_script" CACHE INTERNAL "The laid-out CDU script runner")

  av_test(NAME nc_script_tests LABEL cdu
    SOURCES ${_nc_script_dir}/tests/screen_text_test.cpp ${_nc_script_dir}/tests/script_file_test.cpp
      ${_nc_script_dir}/tests/hold_level_table_test.cpp
    LIBS nc_script nc_link)
  if(TARGET nc_script_tests)
    target_compile_definitions(nc_script_tests PRIVATE CDU_SCRIPT_BINARY="$<TARGET_FILE:cdu_script>"
      CDU_SCRIPT_RUNNER="${_nc_script_folder}/cdu_script")
    add_dependencies(nc_script_tests cdu_script cdu_script_simroot)
  endif()

  # The runner's own scripts: each must exit as its name says (run_scripts.cmake).
  if(NOT AV_FUZZ)
    file(GLOB _nc_scripts CONFIGURE_DEPENDS ${_nc_script_dir}/tests/*.cdu)
    nc_cdu_script_tests(NAME cdu_script.scripts PREFIX cdu_script SCRIPTS ${_nc_scripts} LABELS cdu
      OUT ${CMAKE_CURRENT_BINARY_DIR}/cdu_script_png)
  endif()
endif()
