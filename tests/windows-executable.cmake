# Checks a Windows executable's headers: its machine (FORMAT, as objdump names it), the console
# subsystem, and that it imports only DLLs that every Windows has, so it runs where it is copied.
#
# -D OBJDUMP=path  -D EXE=path  -D FORMAT=pei-i386|pei-x86-64

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${status}")
endif()

set(failures "")
if(NOT headers MATCHES "file format ${FORMAT}\n")
  string(APPEND failures "not of format ${FORMAT}\n")
endif()
if(NOT headers MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
  string(APPEND failures "not a console program\n")
endif()

set(system_dlls kernel32.dll msvcrt.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
foreach(import ${imports})
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll)
  message(STATUS "imports ${dll}")
  if(NOT dll IN_LIST system_dlls)
    string(APPEND failures "imports ${dll}, which is not a system DLL\n")
  endif()
endforeach()
if(NOT imports)
  string(APPEND failures "no imports found\n")
endif()

if(failures)
  message(FATAL_ERROR "${EXE}:\n${failures}")
endif()
message(STATUS "${EXE}: ${FORMAT}, console subsystem, system DLLs only")
