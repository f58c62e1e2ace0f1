# Runs one page script with the CDU key-script runner and fails on any
# failed expectation.  A line "# runner: OPTIONS" in the script passes those
# options (such as --unlinked) to the runner.
file(REMOVE_RECURSE "${PNG_DIR}")
file(STRINGS "${SCRIPT}" _options REGEX "^# runner: ")
set(_args)
if(_options)
  string(REGEX REPLACE "^# runner: " "" _args "${_options}")
  separate_arguments(_args UNIX_COMMAND "${_args}")
endif()
# A line "# pilots: FILE..." puts those files of the script's folder into the
# simulator's Pilots folder for the run.
file(STRINGS "${SCRIPT}" _pilots REGEX "^# pilots: ")
set(_placed)
if(_pilots)
  get_filename_component(_runner_dir "${RUNNER}" DIRECTORY)
  get_filename_component(_script_dir "${SCRIPT}" DIRECTORY)
  string(REGEX REPLACE "^# pilots: " "" _pilots "${_pilots}")
  separate_arguments(_pilots UNIX_COMMAND "${_pilots}")
  foreach(_f ${_pilots})
    file(COPY "${_script_dir}/${_f}" DESTINATION "${_runner_dir}/../../Pilots")
    list(APPEND _placed "${_runner_dir}/../../Pilots/${_f}")
  endforeach()
endif()
execute_process(COMMAND "${RUNNER}" "${SCRIPT}" --png-dir "${PNG_DIR}" ${_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(_placed)
  file(REMOVE ${_placed})
endif()
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${err}")
endif()
