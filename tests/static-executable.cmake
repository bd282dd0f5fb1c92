# Checks that an executable is linked statically: no program interpreter, no shared libraries,
# so that it runs on any Linux of its machine.
#
# -D READELF=path  -D EXE=path

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} --program-headers --dynamic ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${EXE}")
endif()
if(headers MATCHES "INTERP|\\(NEEDED\\)")
  message(FATAL_ERROR "${EXE} is not statically linked:\n${headers}")
endif()
message(STATUS "${EXE}: statically linked")
