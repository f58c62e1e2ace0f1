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
execute_process(COMMAND "${RUNNER}" "${SCRIPT}" --png-dir "${PNG_DIR}" ${_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "exit ${rc}\n${err}")
endif()
