# The generator's key scripts played on the FMC itself (the key-script
# runner, with its gauge side in memory): for each seed, every flight drawn
# must play through, which it does only when each entry it types is taken
# (the scripts check the scratchpad after every entry) and the route, the
# performance pages and the hold are built as the script expects.
#   -DFLIGHTGEN=... -DRUNNER=... -DSIMROOT=... -DOUT=DIR -DSEEDS=a;b;c -DCOUNT=N
file(REMOVE_RECURSE "${OUT}")
# The runner takes part in a namespace under a runtime folder of its own.
set(runtime_dir "${OUT}/runtime")
file(MAKE_DIRECTORY "${runtime_dir}")
file(CHMOD "${runtime_dir}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
set(failed "")
set(played 0)
foreach(seed ${SEEDS})
  execute_process(COMMAND "${FLIGHTGEN}" --seed ${seed} --count ${COUNT} --simroot "${SIMROOT}" --out "${OUT}/${seed}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE names ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "flightgen --seed ${seed} failed (${rc}): ${err}")
  endif()
  string(REGEX MATCHALL "gen_[0-9]+_[0-9]+" names "${names}")
  list(LENGTH names drawn)
  if(NOT drawn EQUAL COUNT)
    message(FATAL_ERROR "flightgen --seed ${seed} drew ${drawn} flights, not ${COUNT}")
  endif()
  foreach(name ${names})
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_RUNTIME_DIR=${runtime_dir}" "${RUNNER}" "${OUT}/${seed}/${name}.cdu"
      --out "${OUT}/${seed}/${name}.txt" RESULT_VARIABLE rc ERROR_VARIABLE err)
    math(EXPR played "${played} + 1")
    if(NOT rc EQUAL 0)
      set(lines "")
      if(EXISTS "${OUT}/${seed}/${name}.txt")
        file(STRINGS "${OUT}/${seed}/${name}.txt" lines REGEX "^(FAIL|ERROR) line ")
      endif()
      list(JOIN lines "; " lines)
      string(APPEND failed "\n  ${name} (exit ${rc}): ${lines} ${err}")
    endif()
  endforeach()
endforeach()
file(GLOB left_behind "${runtime_dir}/av-*")
if(left_behind)
  message(FATAL_ERROR "the runner left its namespace behind: ${left_behind}")
endif()
if(failed)
  message(FATAL_ERROR "generated key scripts that did not play through (scripts and screens in ${OUT}):${failed}")
endif()
message("${played} generated key scripts played through, every entry taken")
