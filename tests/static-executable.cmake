# Checks that an executable is of its machine and linked statically: no program interpreter, no
# shared libraries, so that it runs on any Linux of that machine.
#
# -D READELF=path  -D EXE=path  -D MACHINE=name, as readelf names it (AArch64, RISC-V, ...)

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${READELF} --file-header --program-headers --dynamic ${EXE} OUTPUT_VARIABLE headers
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} failed on ${EXE}")
endif()
if(NOT headers MATCHES "\n *Machine: +${MACHINE}\n")
  message(FATAL_ERROR "${EXE} is not a program for ${MACHINE}:\n${headers}")
endif()
if(headers MATCHES "INTERP|\\(NEEDED\\)")
  message(FATAL_ERROR "${EXE} is not statically linked:\n${headers}")
endif()
message(STATUS "${EXE}: ${MACHINE}, statically linked")
