# Compares a flight's verdict (the first line of its .txt) with the line the
# README shows for it, so that the README's figures cannot drift from what
# the flight flies.
#   cmake -DREADME=README.md -DTXT=flights/x/x.txt -DNAME=x -P verdict_check.cmake
file(STRINGS "${TXT}" _flown LIMIT_COUNT 1)
if(NOT _flown)
  message(FATAL_ERROR "no verdict in ${TXT}: the flight did not fly")
endif()
file(STRINGS "${README}" _shown REGEX "^    fly ${NAME}: ")
list(LENGTH _shown _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "the README shows ${_count} verdict lines for ${NAME}, not one")
endif()
string(STRIP "${_shown}" _shown)
if(NOT _shown STREQUAL _flown)
  message(FATAL_ERROR "the README's verdict of ${NAME} is not what it flies now:\n  README: ${_shown}\n  flown:  ${_flown}")
endif()
message(STATUS "the README's verdict of ${NAME} holds")
