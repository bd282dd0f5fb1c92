# The runner of another machine's programs keeps their exit status, and a crash is a failure.
#   -D LAUNCHER=list -D PROGRAM=path (tests/exit-status.cpp)

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${LAUNCHER} ${PROGRAM} 7 RESULT_VARIABLE status TIMEOUT 120)
if(NOT status STREQUAL "7")
  message(FATAL_ERROR "a program that exits with 7 came back with ${status}")
endif()
execute_process(COMMAND ${LAUNCHER} ${PROGRAM} crash RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)
if(status STREQUAL "0" OR NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "a program that crashed came back with ${status}")
endif()
message(STATUS "a crash came back with exit status ${status}")
