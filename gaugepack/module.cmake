# The loadable gauge module "Gaugepack": every part registered in GP_PARTS,
# linked whole (gauge files register themselves through static objects, so
# nothing may be dropped), with Linkage and ImportTable the only exported
# symbols.  The build places it in the simulator root's Gauges folder and
# lays out one panel configuration per model under Aircraft.

get_property(gp_parts GLOBAL PROPERTY GP_PARTS)
if(NOT gp_parts)
  return()
endif()

# The window, timer, shared-memory and environment services belong to the
# host process: the module leaves its references to them undefined, so that
# they bind to the host's one copy when it is loaded.
set(gp_host_provided av_winsys av_winsys_xp av_sound)

# Every library the parts need, parts and host services excepted, once each.
function(gp_collect_link_closure out)
  set(seen "")
  set(pending ${ARGN})
  set(result "")
  while(pending)
    list(POP_FRONT pending lib)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
    if(lib STREQUAL "" OR lib IN_LIST seen OR lib IN_LIST gp_host_provided OR lib MATCHES "^\\$<")
      continue()
    endif()
    list(APPEND seen "${lib}")
    if(NOT lib IN_LIST gp_parts)
      list(APPEND result "${lib}")
    endif()
    if(TARGET "${lib}")
      get_target_property(aliased "${lib}" ALIASED_TARGET)
      set(real "${lib}")
      if(aliased)
        set(real "${aliased}")
      endif()
      get_target_property(deps "${real}" INTERFACE_LINK_LIBRARIES)
      if(deps)
        list(APPEND pending ${deps})
      endif()
    endif()
  endwhile()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

add_library(Gaugepack MODULE ${CMAKE_CURRENT_LIST_DIR}/core/module_entry.cpp)
av_own_code(Gaugepack)
set_target_properties(Gaugepack PROPERTIES
  PREFIX ""
  SUFFIX ".gau"
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/core/module.map)
set(gp_part_files "")
foreach(part IN LISTS gp_parts)
  list(APPEND gp_part_files "$<TARGET_FILE:${part}>")
  add_dependencies(Gaugepack ${part})
endforeach()
gp_collect_link_closure(gp_module_libs ${gp_parts})
# Our own static libraries go in by file: named as targets, CMake would add
# their dependencies again, host services included.
set(gp_module_link "")
foreach(lib IN LISTS gp_module_libs)
  if(TARGET "${lib}")
    get_target_property(lib_type "${lib}" TYPE)
    if(lib_type STREQUAL "STATIC_LIBRARY")
      list(APPEND gp_module_link "$<TARGET_FILE:${lib}>")
      add_dependencies(Gaugepack ${lib})
      continue()
    endif()
  endif()
  list(APPEND gp_module_link "${lib}")
endforeach()
target_link_libraries(Gaugepack PRIVATE
  -Wl,--whole-archive ${gp_part_files} -Wl,--no-whole-archive ${gp_module_link})
target_link_options(Gaugepack PRIVATE "LINKER:--version-script=${CMAKE_CURRENT_LIST_DIR}/core/module.map")

set(GP_GAUGES_DIR "${AV_SIMROOT}/Gauges")
add_custom_command(TARGET Gaugepack POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory "${GP_GAUGES_DIR}"
  COMMAND ${CMAKE_COMMAND} -E copy_if_different "$<TARGET_FILE:Gaugepack>" "${GP_GAUGES_DIR}/"
  VERBATIM)
add_dependencies(simroot Gaugepack)

# Panel configurations: model parameter, aircraft folder, flap indicator.
set(gp_panel_models
  "42-300|ATR 42-300|F423"
  "42-500|ATR 42-500|F425"
  "72-200|ATR 72-200|FLAP"
  "72-200F|ATR 72-200F|FLAP"
  "72-200_72|ATR 72-200_72|FLAP"
  "72-212|ATR 72-212|FLAP"
  "72-500|ATR 72-500|FLAP")
# The configurations are copied on every build of the simulator root, after
# any other generator of the root has run, so that the root always holds
# these ones.
set(gp_panel_copies "")
foreach(entry IN LISTS gp_panel_models)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 GP_MODEL_PARAMETER)
  list(GET fields 1 GP_MODEL_NAME)
  list(GET fields 2 GP_FLAP_GAUGE)
  set(staged "${CMAKE_CURRENT_BINARY_DIR}/panels/${GP_MODEL_PARAMETER}/panel.cfg")
  configure_file(${CMAKE_CURRENT_LIST_DIR}/panels/panel.cfg.in "${staged}" @ONLY NEWLINE_STYLE CRLF)
  set(target_dir "${AV_SIMROOT}/Aircraft/${GP_MODEL_NAME} Aerovane Pro/panel")
  list(APPEND gp_panel_copies
    COMMAND ${CMAKE_COMMAND} -E make_directory "${target_dir}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${staged}" "${target_dir}/panel.cfg")
endforeach()
add_custom_target(gaugepack_panels ${gp_panel_copies}
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/panels/panel.cfg.in
  COMMENT "Placing the Gaugepack panel configurations"
  VERBATIM)
add_dependencies(simroot gaugepack_panels)

function(gp_panels_after_other_generators)
  foreach(generator content_layout)
    if(TARGET ${generator})
      add_dependencies(gaugepack_panels ${generator})
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL gp_panels_after_other_generators)

# The module in the simulator stand-in.
if(TARGET simhost_core AND TARGET simhost AND COMMAND simhost_exports)
  av_test(NAME gp_host_tests LABEL gaugepack LOCK simroot_module
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/tests/host_scenario_test.cpp
    LIBS simhost_core)
  if(TARGET gp_host_tests)
    simhost_exports(gp_host_tests)
    add_dependencies(gp_host_tests Gaugepack gaugepack_panels)
    target_compile_definitions(gp_host_tests PRIVATE GP_SIMROOT="${AV_SIMROOT}"
      GP_SIMHOST_PROGRAM="$<TARGET_FILE:simhost>"
      GP_SCENARIO_DIR="${CMAKE_CURRENT_LIST_DIR}/core/tests")
    add_dependencies(gp_host_tests simhost)
  endif()
  # Memory over an hour of serving (scripts/bench).
  av_bench(NAME gp_serve_memory_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/core/bench/serve_memory_bench.cpp
    LIBS simhost_core)
  if(TARGET gp_serve_memory_bench)
    simhost_exports(gp_serve_memory_bench)
    add_dependencies(gp_serve_memory_bench Gaugepack gaugepack_panels)
    target_compile_definitions(gp_serve_memory_bench PRIVATE GP_SIMROOT="${AV_SIMROOT}")
  endif()
endif()
